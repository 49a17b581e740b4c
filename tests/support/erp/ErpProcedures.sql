-- The ERP's numbering procedures, discount procedure and scalar functions, for tests and the demo.
-- Names stay unquoted so that they match the server's; parameters drop the "@". Every procedure
-- parameter has a default, and each procedure takes one trailing parameter that no caller passes,
-- as a newer ERP may add: calls by name leave out what they do not know. A statement ends with a
-- semicolon at the end of a line; function bodies are dollar-quoted.

create schema if not exists dbo;
create schema if not exists tempdb;

-- Test only: the last number handed out per receipts class and station.
create table erp_code_counter (
    receipts_class citext,
    station_id citext,
    last_no integer not null,
    primary key (receipts_class, station_id)
);

-- Test only: every call of a numbering procedure, so that a test sees which road asked.
create table erp_procedure_call (
    call_no bigserial primary key,
    procedure_name citext,
    receipts_class citext,
    station_id citext,
    token citext
);

-- Test only: what the discount procedure and the two forms of the discount function answer.
create table erp_client_discount (
    c_id citext,
    h_id citext,
    procedure_value citext,
    function3_value citext,
    function5_value citext,
    primary key (c_id, h_id)
);

-- Test only: the stores that the two storage functions choose.
create table erp_stock_choice (
    function_name citext,
    station_id citext,
    o_id citext,
    h_id citext,
    s_id citext
);

-- The rows behind dbo.uf_Select_SysSpOutput().
create table dbo.sys_sp_output (
    token citext,
    value_1 citext,
    value_2 citext,
    value_3 citext,
    value_4 citext,
    value_5 citext
);

create sequence dbo.exclusive_code_seq;

-- The next number of a class at a station: class, station and at least six digits. One
-- update-and-return, so concurrent callers get different numbers and a transaction holds the
-- counter row until it ends. Without p_consume it only tells what the next number would be.
create function erp_next_code(p_class citext, p_station citext, p_consume boolean) returns citext
language plpgsql as $$
declare
    next_no integer;
begin
    if p_consume then
        insert into erp_code_counter as c (receipts_class, station_id, last_no)
        values (p_class, p_station, 1)
        on conflict (receipts_class, station_id) do update set last_no = c.last_no + 1
        returning c.last_no into next_no;
    else
        select coalesce(max(c.last_no), 0) + 1 into next_no
        from erp_code_counter c
        where c.receipts_class = p_class and c.station_id = p_station;
    end if;
    return p_class || p_station || case when next_no < 1000000 then lpad(next_no::text, 6, '0')
                                        else next_no::text end;
end;
$$;

-- Creates the token table of one call and puts the value into its only row; a null value leaves
-- the table empty.
create function erp_write_token(p_token citext, p_value citext) returns void
language plpgsql as $$
begin
    execute format('create table tempdb.%I (value_1 citext, value_2 citext, value_3 citext, '
                   'value_4 citext, value_5 citext)', p_token::text);
    if p_value is not null then
        execute format('insert into tempdb.%I (value_1) values ($1)', p_token::text) using p_value;
    end if;
end;
$$;

create function erp_station_exists(p_station citext) returns boolean
language sql stable as $$
    select exists (select 1 from db_station_total t where t.station_id = p_station);
$$;

create function Up_CREATECustomCodeSerial(
    receipts_class citext default '',
    as_station_id citext default '',
    serial citext default '0',
    inout code citext default '',
    as_update citext default '1',
    token citext default '',
    as_memo citext default '',
    out return_value integer)
language plpgsql as $$
declare
    next_code citext;
begin
    insert into erp_procedure_call (procedure_name, receipts_class, station_id, token)
    values ('Up_CREATECustomCodeSerial', Up_CREATECustomCodeSerial.receipts_class,
            Up_CREATECustomCodeSerial.as_station_id, Up_CREATECustomCodeSerial.token);
    if not erp_station_exists(Up_CREATECustomCodeSerial.as_station_id) then
        if coalesce(Up_CREATECustomCodeSerial.token, '') <> '' then
            perform erp_write_token(Up_CREATECustomCodeSerial.token, null);
        end if;
        code := '';
        return_value := 1;
        return;
    end if;
    next_code := erp_next_code(Up_CREATECustomCodeSerial.receipts_class,
                               Up_CREATECustomCodeSerial.as_station_id, as_update = '1');
    if coalesce(Up_CREATECustomCodeSerial.token, '') <> '' then
        perform erp_write_token(Up_CREATECustomCodeSerial.token, next_code);
        code := '';
    else
        code := next_code;
    end if;
    return_value := 0;
end;
$$;

create function Up_CREATECustomCode(
    receipts_class citext default '',
    station_id citext default '',
    inout code citext default '',
    as_memo citext default '',
    out return_value integer)
language plpgsql as $$
begin
    insert into erp_procedure_call (procedure_name, receipts_class, station_id, token)
    values ('Up_CREATECustomCode', Up_CREATECustomCode.receipts_class, Up_CREATECustomCode.station_id, null);
    if not erp_station_exists(Up_CREATECustomCode.station_id) then
        code := '';
        return_value := 1;
        return;
    end if;
    code := erp_next_code(Up_CREATECustomCode.receipts_class, Up_CREATECustomCode.station_id, true);
    return_value := 0;
end;
$$;

-- A client's discount for a book. Edition "X" answers in the token table, the others in the rows
-- behind dbo.uf_Select_SysSpOutput(); a pair without a row answers blank.
create function up_GetClientsPxDiscount(
    Station_id citext default '',
    c_id citext default '',
    h_id citext default '',
    s_id citext default '',
    price_class citext default '',
    token citext default '',
    jh_item_id citext default '',
    o_id citext default '',
    as_memo citext default '',
    out return_value integer)
language plpgsql as $$
declare
    edition citext;
    answer citext;
begin
    select e.internal_edition into edition from db_edition e order by e.issue_date desc limit 1;
    select d.procedure_value into answer
    from erp_client_discount d
    where d.c_id = up_GetClientsPxDiscount.c_id and d.h_id = up_GetClientsPxDiscount.h_id;
    answer := coalesce(answer, '');
    if upper(trim(split_part(coalesce(edition, ''), '.', 1))) = 'X' then
        perform erp_write_token(up_GetClientsPxDiscount.token, answer);
    else
        insert into dbo.sys_sp_output (token, value_1) values (up_GetClientsPxDiscount.token, answer);
    end if;
    return_value := 0;
end;
$$;

create function dbo.uf_Select_SysSpOutput()
returns setof dbo.sys_sp_output
language sql stable as $$
    select * from dbo.sys_sp_output;
$$;

create function dbo.uf_GetClientPxDiscount(station citext, client citext, book citext) returns citext
language sql stable as $$
    select coalesce((select d.function3_value from erp_client_discount d where d.c_id = client and d.h_id = book),
                    '');
$$;

create function dbo.uf_GetClientPxDiscount(station citext, client citext, book citext, amount citext,
                                           price citext) returns citext
language sql stable as $$
    select coalesce((select d.function5_value from erp_client_discount d where d.c_id = client and d.h_id = book),
                    '');
$$;

-- An item's exclusive code: the kind's number and a running count.
create function dbo.uf_GetExclusiveCode(kind integer) returns citext
language sql volatile as $$
    select kind::text || lpad(nextval('dbo.exclusive_code_seq')::text, 10, '0');
$$;

create function dbo.uf_GetHistoryStock(station citext, book citext, amount integer, flag1 citext,
                                       flag2 citext) returns citext
language sql stable as $$
    select coalesce((select c.s_id from erp_stock_choice c
                     where c.function_name = 'uf_GetHistoryStock' and c.station_id = station and c.h_id = book
                     limit 1), '');
$$;

create function dbo.uf_GetInStock(station citext, op_id citext, book citext) returns citext
language sql stable as $$
    select coalesce((select c.s_id from erp_stock_choice c
                     where c.function_name = 'uf_GetInStock' and c.station_id = station and c.o_id = op_id
                       and c.h_id = book
                     limit 1), '');
$$;

create function dbo.uf_GetInStock(station citext, book citext) returns citext
language sql stable as $$
    select coalesce((select c.s_id from erp_stock_choice c
                     where c.function_name = 'uf_GetInStock' and c.station_id = station and c.o_id = ''
                       and c.h_id = book
                     limit 1), '');
$$;
