-- A small ERP: two stations, three stores, publishers, categories, books with stock, clients,
-- suppliers, operators, document history and the answers of the test procedures.
-- Each statement ends with a semicolon at the end of a line.

insert into db_owner (ow_department) values ('新华书店测试公司');
insert into db_mysql (id) values (1);
insert into db_edition (internal_edition, edition_no, issue_date) values ('U', '8.0', '2012-03-01 00:00:00');

insert into db_station_total (station_id, station_name) values ('01', '总店'), ('02', '城东分店');
insert into db_stocks (s_id, s_name, s_attribute, station_id) values
    ('0101', '总店仓库', '', '01'),
    ('0102', '总店逻辑库', '逻辑', '01'),
    ('0201', '城东仓库', '', '02');
insert into db_operators (o_id, o_name, d_id, station_id) values
    ('0001', 'system', '01', '01'),
    ('0002', '张三', '01', '01'),
    ('0003', '李四', '02', '02');

insert into db_publishs (pub_id, pub_name, pub_fullname) values
    ('P001', '人民文学', '人民文学出版社'),
    ('P002', '商务印书馆', '商务印书馆');
insert into dz_type (h_type, type_name, type_id, last_mod_date) values
    ('ROOT', '全部', null, '2012-01-01 00:00:00'),
    ('01', '文学', 'ROOT', '2012-01-01 00:00:00'),
    ('02', '工具书', 'ROOT', '2012-01-01 00:00:00');
insert into dz_yylb (yylb_id, yylb_name) values ('01', '一般图书');
insert into dz_kaiben (kb_id, kb_name) values ('16', '16开'), ('32', '32开');
insert into dz_zhuangzhen (zz_id, zz_name) values ('P', '平装'), ('J', '精装');

insert into db_product (h_id, h_name, h_isbn, h_mytm, isbn_class, h_input_price, h_output_price, h_type,
                        h_publish_date, h_writer, pub_id, kb_id, zz_id, h_banci, pagecount, h_package_ammount,
                        h_factory, h_exist, last_mod_date) values
    ('B0001', '红楼梦', '9787020002207', '9787020002207', 'Z', 40.00, 59.70, '01', '1996-12-01 00:00:00',
     '曹雪芹', 'P001', '32', 'P', '1', 1606, 20, 'F001', 1, '2013-05-01 10:00:00'),
    ('B0002', '现代汉语词典', '9787100124508', '9787100124508', 'Z', 70.00, 109.90, '02', '2016-09-01 00:00:00',
     '中国社会科学院语言研究所', 'P002', '16', 'J', '7', 1800, 10, 'F002', 1, '2013-05-02 10:00:00'),
    ('B0003', '呐喊', '7020008550', '9787020008551', 'Z', 8.00, 13.00, '01', null,
     '鲁迅', 'P001', '32', 'P', '1', 120, 50, 'F001', 0, '2013-05-03 10:00:00');

insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values
    ('B0001', '0101', 25, '2013-06-01 09:00:00'),
    ('B0001', '0201', 3, '2013-06-01 09:00:00'),
    ('B0002', '0101', 12, '2013-06-02 09:00:00');

insert into dz_source (source_id, source_name) values ('01', '批发');
insert into dz_province (p_id, p_name) values ('11', '北京');
insert into dz_citys (city_id, cityname, p_id) values ('1101', '北京市', '11');
insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_address, city_id, p_id, c_level, c_source,
                        o_id, d_id, last_mod_date) values
    ('C001', '海淀图书城', '王五', '010-12345678', '北京市海淀区', '1101', '11', '1', '01', '0002', '01',
     '2013-04-01 00:00:00'),
    ('C002', '停用客户', '赵六', '010-87654321', '北京市朝阳区', '1101', '11', '0', '01', '0002', '01',
     '2013-04-02 00:00:00');
insert into db_factory (f_id, f_department, f_contact_man, f_tel, f_address, f_level, last_mod_date) values
    ('F001', '人民文学出版社发行部', '钱七', '010-65252222', '北京市东城区', 1, '2013-04-01 00:00:00'),
    ('F002', '商务印书馆发行部', '孙八', '010-65258899', '北京市东城区', 1, '2013-04-01 00:00:00');

-- For document creation: a client without a salesperson (C001's salesperson 0002 has a department).
insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_address, city_id, p_id, c_level, c_source,
                        o_id, d_id, last_mod_date) values
    ('C003', '无业务员客户', '周九', '010-11112222', '北京市西城区', '1101', '11', '1', '01', null, null,
     '2013-04-03 00:00:00');

-- Sales of one client and book on two dates, at different discounts.
insert into yw_px (px_id, receipts_class, c_id, station_id, input_date, total_money, real_money, total_amount,
                   total_count, is_verify, stock_arrear, money_arrear, is_destroy) values
    ('XS01-H001', 'XS', 'C001', '01', '2013-03-01 10:00:00', 597.00, 417.90, 10, 1, 1, 1, 0, 0),
    ('XS01-H002', 'XS', 'C001', '01', '2013-05-01 10:00:00', 597.00, 388.05, 10, 1, 1, 1, 0, 0);
insert into yw_px_item (px_id, h_id, h_amount, h_discount, h_price, s_id, sort_number) values
    ('XS01-H001', 'B0001', 10, 0.70, 59.70, '0101', '20'),
    ('XS01-H002', 'B0001', 10, 0.65, 59.70, '0101', '20');

-- Price history: B0001's newest entry is a purchase with a positive net price, B0002's is a sale.
insert into yw_jhpxth_history (h_id, h_discount, h_price, receipts_class, input_date) values
    ('B0001', 0.60, 59.70, 'GR', '2013-01-01 10:00:00'),
    ('B0001', 0.62, 59.70, 'GR', '2013-04-01 10:00:00'),
    ('B0002', 0.60, 109.90, 'GR', '2013-01-01 10:00:00'),
    ('B0002', 0.75, 109.90, 'XS', '2013-04-01 10:00:00');

-- Verified purchase receipts of supplier F001 and book B0001; supplier F002 has none.
insert into yw_jh (jh_id, receipts_class, f_id, station_id, input_date, total_money, real_money, total_amount,
                   total_count, is_verify, stock_arrear, is_destroy) values
    ('GR01-H001', 'GR', 'F001', '01', '2013-02-01 10:00:00', 1194.00, 716.40, 20, 1, 1, 1, 0),
    ('GR01-H002', 'GR', 'F001', '01', '2013-04-01 10:00:00', 597.00, 370.14, 10, 1, 1, 1, 0);
insert into yw_jh_item (jh_id, h_id, h_amount, h_discount, h_price, s_id, sort_number) values
    ('GR01-H001', 'B0001', 20, 0.60, 59.70, '0101', '20'),
    ('GR01-H002', 'B0001', 10, 0.62, 59.70, '0101', '20');

-- Discounts: the procedure and the two function forms answer apart for C001 and B0001; C001 and
-- B0002 have no row and answer blank.
insert into erp_client_discount (c_id, h_id, procedure_value, function3_value, function5_value) values
    ('C001', 'B0001', '0.6800', '0.6600', '0.6700');

-- Stores chosen by the storage functions at station 01: a store, "未知" and blank.
insert into erp_stock_choice (function_name, station_id, o_id, h_id, s_id) values
    ('uf_GetHistoryStock', '01', '', 'B0001', '0101'),
    ('uf_GetHistoryStock', '01', '', 'B0002', '未知'),
    ('uf_GetHistoryStock', '01', '', 'B0003', ''),
    ('uf_GetInStock', '01', '0002', 'B0001', '0102'),
    ('uf_GetInStock', '01', '0002', 'B0002', '未知'),
    ('uf_GetInStock', '01', '0002', 'B0003', ''),
    ('uf_GetInStock', '01', '', 'B0001', '0101'),
    ('uf_GetInStock', '01', '', 'B0002', '未知'),
    ('uf_GetInStock', '01', '', 'B0003', '');
