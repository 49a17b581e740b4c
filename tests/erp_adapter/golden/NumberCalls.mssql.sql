-- U
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @as_station_id nvarchar(4000) = :p2, @serial nvarchar(4000) = :p3, @code nvarchar(4000) = :p4
EXEC @RETURN_VALUE = Up_CREATECustomCodeSerial @receipts_class = @receipts_class, @as_station_id = @as_station_id, @serial = @serial, @code = @code OUTPUT, @as_update = :p5
SELECT @RETURN_VALUE AS [RETURN_VALUE], @code AS [code]

-- X
DECLARE @receipts_class nvarchar(4000) = :p1, @as_station_id nvarchar(4000) = :p2, @serial nvarchar(4000) = :p3, @code nvarchar(4000) = :p4
EXEC Up_CREATECustomCodeSerial @receipts_class = @receipts_class, @as_station_id = @as_station_id, @serial = @serial, @code = @code OUTPUT, @as_update = :p5, @token = :p6
SELECT @code AS [code]
Select value_1, value_2, value_3, value_4, value_5 From tempdb..[0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E]

-- other
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @station_id nvarchar(4000) = :p2, @code nvarchar(4000) = :p3
EXEC @RETURN_VALUE = Up_CREATECustomCode @receipts_class = @receipts_class, @station_id = @station_id, @code = @code OUTPUT
SELECT @RETURN_VALUE AS [RETURN_VALUE], @code AS [code]

