-- The demo's local rows: the platform partners, the two clients and the supplier that are mapped to ERP
-- partners, and the station, operator and store of the demo user. "{TABLE}" stands for a local table.
-- Each statement ends with a semicolon at the end of a line.

insert into {T_COMPANY} (COMPANY_ID, COMPANY_NAME, Company_Type) values
    ('PC01', '海淀图书城', 2),
    ('PC02', '城南书社', 2),
    ('PC09', '新开书店', 2),
    ('PF01', '人民文学出版社', 1);

insert into {T_COMPANY_MAPPING} (RCOM_ID, LCOM_ID, COM_TYPE) values
    ('PC01', 'C001', 2),
    ('PC02', 'C101', 2),
    ('PF01', 'F001', 1);

insert into {KX_StationInfo} (UserName, StationCode, StationName) values ('demo', '01', '总店');

insert into {KX_OtherSet} (SetName, SetValue, Flag) values
    ('Opratordemo', '0002;张三', 7),
    ('Stockdemo', '0101;总店仓库', 3);
