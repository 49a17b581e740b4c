-- The demo's additions to the sample ERP: a second client and a book that the demo documents name.
-- Each statement ends with a semicolon at the end of a line.

insert into db_clients (c_id, c_department, c_contact_man, c_tel, c_address, city_id, p_id, c_level, c_source,
                        o_id, d_id, last_mod_date) values
    ('C101', '城南书社', '吴十', '010-66668888', '北京市丰台区', '1101', '11', '1', '01', '0002', '01',
     '2013-04-05 00:00:00');

insert into db_product (h_id, h_name, h_isbn, h_mytm, isbn_class, h_input_price, h_output_price, h_type,
                        h_publish_date, h_writer, pub_id, kb_id, zz_id, h_banci, pagecount, h_package_ammount,
                        h_factory, h_exist, last_mod_date) values
    ('B1001', '围城', '9787020024759', '9787020024759', 'Z', 24.00, 38.00, '01', '1991-02-01 00:00:00',
     '钱锺书', 'P001', '32', 'P', '2', 359, 40, 'F001', 1, '2013-05-04 10:00:00');

insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values
    ('B1001', '0101', 30, '2013-06-03 09:00:00');

insert into erp_stock_choice (function_name, station_id, o_id, h_id, s_id) values
    ('uf_GetHistoryStock', '01', '', 'B1001', '0101'),
    ('uf_GetInStock', '01', '0002', 'B1001', '0102'),
    ('uf_GetInStock', '01', '', 'B1001', '0101');
