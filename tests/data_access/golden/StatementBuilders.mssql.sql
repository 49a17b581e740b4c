-- select
SELECT * FROM ZCD34..KX_RECEIVE_ORDER WHERE (State = :p1 AND ORDER_ID IN (:p2, :p3, :p4))
GO

-- select: top
SELECT TOP 5 ORDER_ID FROM ZCD34..KX_RECEIVE_ORDER WHERE (State = :p1 AND ORDER_ID IN (:p2, :p3, :p4))
GO

-- delete
DELETE FROM ZCD34..KX_RECEIVE_ORDER WHERE (State = :p1 AND ORDER_ID IN (:p2, :p3, :p4))
GO

-- update
UPDATE ZCD34..KX_RECEIVE_ORDER SET State = :p1, Memo = ORDER_NO WHERE (State = :p2 AND ORDER_ID IN (:p3, :p4, :p5))
GO

-- keyed update
UPDATE t SET t.IsProblem = CAST(v.c0 AS INTEGER), t.BOOK_ID = COALESCE(v.c1, t.BOOK_ID) FROM ZCD34..KX_RECEIVE_ORDER_ITEM AS t INNER JOIN (VALUES (:p1, :p2, :p3, :p4), (:p5, :p6, :p7, :p8)) AS v(k0, k1, c0, c1) ON t.ORDER_ID = v.k0 AND t.ITEM_ID = v.k1 WHERE COALESCE(t.DetailState, 0) = 0
GO

-- document statements
UPDATE sell_order SET total = :p1 WHERE sell_id = :p2
GO

-- document statements
INSERT INTO sell_order_detail (sell_id, h_id, amount) VALUES (:v0, :v1, :v2), (:v3, :v4, :v5)
GO

-- partner joints
DELETE FROM ZCD34..T_COMPANY_MAPPING WHERE COM_TYPE = :type AND RCOM_ID IN (:id0, :id1, :id2)
GO

-- pick list: station
Select station_id, station_name From db_station_total WITH (NOLOCK)
GO

-- pick list by station: station
Select station_id, station_name From db_station_total WITH (NOLOCK)
GO

-- pick list: operator
Select o_id, o_name From db_operators WITH (NOLOCK) Where o_name <> 'system' Order By o_id
GO

-- pick list by station: operator
Select o_id, o_name From db_operators WITH (NOLOCK) Where o_name <> 'system' And station_id = :station Order By o_id
GO

-- pick list: storage
Select s_id, s_name From db_stocks WITH (NOLOCK)
GO

-- pick list by station: storage
Select s_id, s_name From db_stocks WITH (NOLOCK) Where station_id = :station
GO

-- update info
if not exists (Select 1  From  ZCD34..KX_UpdateInfo Where UpdateName = N'StockMarks') Insert Into ZCD34..KX_UpdateInfo(UpdateName, UpdateValue) Values (N'StockMarks', 1)
GO

-- database identity
if not exists (Select 1  From  ZCD34..KX_OtherSet Where SetName = N'DBIDName') Insert Into ZCD34..KX_OtherSet(SetName, Flag, SetValue) Values (N'DBIDName', 3, CONVERT(VARCHAR(36), NEWID()))
GO

