#pragma once

#include "database/uDBUtils.h"

#include <QStringList>

namespace tessaro::test {

// Two clients with January 2014 ledgers, one with February only, and one supplier. Amounts are chosen
// so that the rounding order, the half-open period and the repeated document show in the totals.
inline constexpr const char* kLedger[] = {
    "insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_address, c_bank, c_account, "
    "c_level) "
    "values ('L01', '甲书店', '张三', '010-1', '北京路1号', '工商银行', '6222-01', '1'), "
    "('L02', '乙书店', '李四', '010-2', '上海路2号', '建设银行', '6222-02', '1'), "
    "('L03', '丙书店', '', '', '', '', '', '1')",
    "insert into db_factory (f_id, f_department, f_contact_man, f_tel, f_address, f_bank, f_account) "
    "values ('F01', '出版社', '王五', '020-1', '广州路3号', '农业银行', '6228-01')",
    // Sales: 2.125 paid 0.0625; one at the last instant of the period; one after it; one paid by two
    // receipts with different advance parts; a return.
    "insert into yw_px (px_id, receipts_class, c_id, station_id, input_date, total_money, real_money, "
    "total_amount, total_count, memo, o_id_operator, o_id_input, d_id) values "
    "('XS1', 'XS', 'L01', '01', '2014-01-05 10:00', 3, 2.125, 5, 2, 'm1', 'op1', 'op2', 'd1'), "
    "('XS2', 'ZX', 'L01', '01', '2014-01-31 23:59:59.500', 12, 10, 3, 1, '', 'op1', 'op2', 'd1'), "
    "('XS3', 'XS', 'L01', '01', '2014-02-01 00:00', 99, 99, 9, 9, '', 'op1', 'op2', 'd1'), "
    "('XS4', 'XS', 'L01', '01', '2014-01-10', 25, 20, 7, 3, '', 'op1', 'op2', 'd1'), "
    "('XT1', 'XT', 'L01', '01', '2014-01-12', -4, -3.2, -1, 1, '', 'op1', 'op2', 'd1'), "
    "('XS5', 'XS', 'L03', '01', '2014-02-03', 8, 8, 1, 1, '', 'op1', 'op2', 'd1')",
    // Receipts: "SK" ones only pay documents; CH4 is a line of its own; CH5 is not verified.
    "insert into db_charge (ch_id, input_date, receipts_class, c_id, money_real, money_pre, is_verify) "
    "values "
    "('CH1', '2014-01-06', 'SK', 'L01', 0.0625, 0, 1), ('CH2', '2014-01-11', 'SK', 'L01', 4, 0, 1), "
    "('CH3', '2014-01-12', 'SK', 'L01', 6, 1, 1), ('CH4', '2014-01-20', 'YS', 'L02', 100, 30, 1), "
    "('CH5', '2014-01-21', 'YS', 'L02', 500, 0, 0)",
    "insert into db_charge_item (ch_id, px_id, now_money) values ('CH1', 'XS1', 0.0625), ('CH2', 'XS4', 4), "
    "('CH3', 'XS4', 6), ('CH5', 'XS4', 500)",
    "insert into db_charge_other_money (fy_id, input_date, receipts_class, c_id, real_money, is_verify) "
    "values "
    "('FY1', '2014-01-15', 'FY', 'L02', 7.5, 1)",
    "insert into db_charge_pre (ch_id, input_date, receipts_class, c_id, money_real, is_verify) values "
    "('PRE1', '2014-01-02', 'YS', 'L01', 50, 1)",
    "insert into yw_jh (jh_id, receipts_class, f_id, input_date, total_money, real_money, total_amount, "
    "total_count, stock_arrear) values ('GR1', 'GR', 'F01', '2014-01-31 23:59:59.500', 50, 40, 10, 2, 1), "
    "('JT1', 'JT', 'F01', '2014-01-08', -10, -8, -2, 1, 1), ('GR2', 'GR', 'F01', '2014-01-09', 5, 5, 1, 1, "
    "0)",
    "insert into db_pay (pay_id, input_date, receipts_class, f_id, money_real, money_pre, is_verify) values "
    "('PAY1', '2014-01-20', 'FK', 'F01', 15, 0, 1), "
    "('PAY2', '2014-01-21', 'YF', 'F01', 9, 0, 1)",
    "insert into db_pay_item (pay_id, jh_id, now_money) values ('PAY1', 'GR1', 15)",
};

// The client L05 with two January sales of 60 and 40, matched to the platform client P5 (with a QQ
// number); the supplier F01 matched to the platform supplier P9.
inline constexpr const char* kStatementPartners[] = {
    "insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_level) values "
    "('L05', '戊书店', '周七', '010-5', '1')",
    "insert into yw_px (px_id, receipts_class, c_id, station_id, input_date, total_money, real_money, "
    "total_amount, total_count, memo) values "
    "('XS61', 'XS', 'L05', '01', '2014-01-08', 80, 60, 6, 2, ''), "
    "('XS62', 'XS', 'L05', '01', '2014-01-09', 50, 40, 4, 1, '')",
};

/// The local rows of those platform partners, for the local tables of the logged-in company.
inline QStringList StatementPartnerMappings() {
    return {"insert into " + DataTable->GetT_COMPANY() +
                " (COMPANY_ID, COMPANY_NAME, QQ, LINKMAN, TEL_CODE, Company_Type) values "
                "('P5', '戊平台', '10005', '周', '5', 2), ('P9', '供平台', '10009', '王', '9', 1)",
            "insert into " + DataTable->GetT_COMPANY_MAPPING() +
                " (RCOM_ID, LCOM_ID, COM_TYPE) values ('P5', 'L05', 2), ('P9', 'F01', 1)"};
}

} // namespace tessaro::test
