-- ERP tables and columns that the system reads and writes, for tests and the demo.
-- Text is citext so that comparisons ignore letter case as on the production server.
-- Each statement ends with a semicolon at the end of a line.

-- Books and catalogue
create table db_product (
    h_id citext primary key,
    h_name citext,
    h_isbn citext,
    h_mytm citext,
    isbn_class citext,
    h_input_price numeric(20, 4),
    h_output_price numeric(20, 4),
    h_type citext,
    h_publish_date timestamp(3),
    h_writer citext,
    pub_id citext,
    inside_id citext,
    yylb_id citext,
    price_system citext,
    h_input_date timestamp(3),
    kb_id citext,
    zz_id citext,
    h_banci citext,
    pagecount integer,
    h_package_ammount integer,
    h_factory citext,
    h_exist integer default 1,
    isup integer,
    last_mod_date timestamp(3) default localtimestamp(3)
);
create table db_publishs (pub_id citext primary key, pub_name citext, pub_fullname citext);
create table dz_type (h_type citext primary key, type_name citext, type_id citext, last_mod_date timestamp(3));
create table dz_yylb (yylb_id citext primary key, yylb_name citext);
create table dz_kaiben (kb_id citext primary key, kb_name citext);
create table dz_zhuangzhen (zz_id citext primary key, zz_name citext);
create table dz_reason (reason_id citext, reason_name citext, reason_class citext);

-- Stock and stations
create table db_stocks_amount (
    h_id citext,
    s_id citext,
    h_amount numeric(20, 4),
    last_mod_date timestamp(3),
    primary key (h_id, s_id)
);
create table db_stocks (s_id citext primary key, s_name citext, s_attribute citext, station_id citext);
create table db_station_total (station_id citext primary key, station_name citext);

-- Partners and organisation
create table db_clients (
    c_id citext primary key,
    c_department citext,
    c_contact_man citext,
    c_tel citext,
    c_address citext,
    c_bank citext,
    card_id citext,
    c_account citext,
    city_id citext,
    p_id citext,
    c_level citext,
    c_source citext,
    o_id citext,
    d_id citext,
    last_mod_date timestamp(3)
);
create table db_factory (
    f_id citext primary key,
    f_department citext,
    f_contact_man citext,
    f_tel citext,
    f_address citext,
    f_bank citext,
    f_account citext,
    f_level integer,
    last_mod_date timestamp(3)
);
create table dz_source (source_id citext primary key, source_name citext);
create table dz_province (p_id citext primary key, p_name citext);
create table dz_citys (city_id citext primary key, cityname citext, p_id citext);
create table db_operators (o_id citext primary key, o_name citext, d_id citext, station_id citext);
create table db_owner (ow_department citext);
create table db_edition (internal_edition citext, edition_no citext, issue_date timestamp(3));
create table db_mysql (id integer);

-- Documents
create table yw_px (
    px_id citext primary key,
    receipts_class citext,
    c_id citext,
    f_id citext,
    station_id citext,
    input_date timestamp(3),
    stock_date timestamp(3),
    total_money numeric(20, 4),
    real_money numeric(20, 4),
    total_amount numeric(20, 4),
    total_count numeric(20, 4),
    memo citext,
    o_id_operator citext,
    o_id_input citext,
    d_id citext,
    i_class_id citext,
    sale_style_id citext,
    sell_reason citext,
    is_verify integer,
    stock_arrear integer,
    money_arrear integer,
    is_destroy integer default 0,
    transport_number citext,
    consignment_style_id citext,
    train_pack citext,
    last_mod_date timestamp(3)
);
create table yw_px_item (
    px_id citext,
    h_id citext,
    h_amount numeric(20, 4),
    h_discount numeric(20, 7),
    h_price numeric(20, 4),
    s_id citext,
    sort_number citext,
    itemexclusivecode citext,
    real_money_item numeric(20, 4),
    listing_amount numeric(20, 4),
    h_price_real numeric(20, 4)
);
create table yw_jh (
    jh_id citext primary key,
    receipts_class citext,
    f_id citext,
    station_id citext,
    input_date timestamp(3),
    total_money numeric(20, 4),
    real_money numeric(20, 4),
    total_amount numeric(20, 4),
    total_count numeric(20, 4),
    memo citext,
    o_id_operator citext,
    o_id_input citext,
    d_id citext,
    i_class_id citext,
    source_code citext,
    sale_style_id citext,
    buy_reason citext,
    is_verify integer,
    stock_arrear integer,
    is_destroy integer default 0,
    last_mod_date timestamp(3)
);
create table yw_jh_item (
    jh_id citext,
    h_id citext,
    h_amount numeric(20, 4),
    h_discount numeric(20, 7),
    h_price numeric(20, 4),
    s_id citext,
    h_amount_factory numeric(20, 4),
    h_discount_factory numeric(20, 7),
    h_price_factory numeric(20, 4),
    itemexclusivecode citext,
    real_money_item numeric(20, 4),
    sort_number citext
);
create table pre_bd (
    bd_id citext primary key,
    receipts_class citext,
    f_id citext,
    input_date timestamp(3),
    total_amount numeric(20, 4),
    real_money numeric(20, 4),
    total_money numeric(20, 4),
    memo citext,
    is_verify integer,
    last_mod_date timestamp(3)
);
create table pre_bd_item (
    bd_id citext,
    h_id citext,
    h_price numeric(20, 4),
    h_amount numeric(20, 4),
    h_discount numeric(20, 7),
    sort_number citext
);
create table pre_sd (
    sd_id citext primary key,
    receipts_class citext,
    c_id citext,
    f_id citext,
    station_id citext,
    station_id_aim citext,
    input_date timestamp(3),
    sd_date timestamp(3),
    total_money numeric(20, 4),
    real_money numeric(20, 4),
    total_amount numeric(20, 4),
    total_count numeric(20, 4),
    memo citext,
    o_id_operator citext,
    o_id_input citext,
    d_id citext,
    i_class_id citext,
    sale_style_id citext
);
create table pre_sd_item (
    sd_id citext,
    h_id citext,
    h_amount numeric(20, 4),
    h_pre_sd numeric(20, 4),
    h_discount numeric(20, 7),
    h_price numeric(20, 4),
    s_id citext,
    itemexclusivecode citext,
    real_money_item numeric(20, 4),
    sort_number citext
);
create table pre_zd (
    zd_id citext primary key,
    c_id citext,
    input_date timestamp(3),
    receipts_class citext,
    is_destroy integer default 0,
    is_verify integer,
    last_mod_date timestamp(3)
);
create table pre_zd_item (zd_id citext, h_id citext);
create table db_ls (ls_id citext primary key, ls_datetime timestamp(3));
create table db_ls_item (ls_id citext, h_id citext, h_amount numeric(20, 4));
create table yw_jhpxth_history (
    h_id citext,
    h_discount numeric(20, 7),
    h_price numeric(20, 4),
    receipts_class citext,
    input_date timestamp(3)
);
create table db_dj_message (
    source_item_id citext,
    itemexclusivecode citext,
    dj_id citext,
    dj_message citext,
    input_date timestamp(3),
    h_id citext,
    o_id citext
);
create table dz_consignment_style (consignment_style_id citext primary key, consignment_style_name citext);

-- Money
create table db_charge (
    ch_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    c_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    money_real numeric(20, 4),
    money_pre numeric(20, 4),
    is_verify integer
);
create table db_charge_item (ch_id citext, px_id citext, now_money numeric(20, 4));
create table db_charge_other_money (
    fy_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    c_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    real_money numeric(20, 4),
    is_verify integer
);
create table db_charge_pre (
    ch_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    c_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    money_real numeric(20, 4),
    is_verify integer
);
create table db_pay (
    pay_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    f_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    money_real numeric(20, 4),
    money_pre numeric(20, 4),
    is_verify integer
);
create table db_pay_item (pay_id citext, jh_id citext, now_money numeric(20, 4));
create table db_pay_other_money (
    fy_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    f_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    real_money numeric(20, 4),
    is_verify integer
);
create table db_pay_pre (
    payout_id citext primary key,
    input_date timestamp(3),
    o_id_operator citext,
    receipts_class citext,
    f_id citext,
    o_id_input citext,
    d_id citext,
    station_id citext,
    memo citext,
    money_real numeric(20, 4),
    is_verify integer
);
