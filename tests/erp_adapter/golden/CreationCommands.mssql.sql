-- claim and read XS (10 values)
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34.KX_RECEIVE_ORDER SET state = :state, UpdateDateTime = :now, ReportType = :rtype, ReportResult = :rresult OUTPUT inserted.ORDER_ID INTO @tessaro_claimed WHERE ORDER_ID = :id AND (state IS NULL OR state = :open) AND IsClient = :f6 AND IsBook = :f7 AND COALESCE(Analysed, 1) <> 0 AND COALESCE(DataError, '') = ''
UPDATE ZCD34.KX_RECEIVE_ORDER_ITEM SET detailState = :dstate WHERE ORDER_ID IN (SELECT k FROM @tessaro_claimed)
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT (SELECT MAX(x.PXD_ID) FROM ZCD34.KX_ORDER_PXD x WHERE x.ORDER_ID = h.ORDER_ID) FROM ZCD34.KX_RECEIVE_ORDER h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34.KX_RECEIVE_ORDER h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY Sort_Number, LOGISTICS_NO) AS tessaro_line FROM ZCD34.KX_RECEIVE_ORDER_ITEM d WHERE d.ORDER_ID = @tessaro_key AND d.ORDER_ID IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- claim and read GR (10 values)
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34.KX_RECEIVE_ALLOT SET state = :state, UpdateDateTime = :now, ReportType = :rtype, ReportResult = :rresult OUTPUT inserted.ALLOT_ID INTO @tessaro_claimed WHERE ALLOT_ID = :id AND (state IS NULL OR state = :open) AND IsClient = :f6 AND IsBook = :f7 AND COALESCE(Analysed, 1) <> 0 AND COALESCE(DataError, '') = ''
UPDATE ZCD34.KX_RECEIVE_ALLOT_ITEM SET detailState = :dstate WHERE ALLOT_ID IN (SELECT k FROM @tessaro_claimed)
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT h.erp_jh_no FROM ZCD34.KX_RECEIVE_ALLOT h INNER JOIN @tessaro_claimed t ON h.ALLOT_ID = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34.KX_RECEIVE_ALLOT h INNER JOIN @tessaro_claimed t ON h.ALLOT_ID = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY logistics_no) AS tessaro_line FROM ZCD34.KX_RECEIVE_ALLOT_ITEM d WHERE d.ALLOT_ID = @tessaro_key AND d.ALLOT_ID IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- claim and read XT (10 values)
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34.KX_RECEIVE_REJECT SET state = :state, UpdateDateTime = :now, ReportType = :rtype, ReportResult = :rresult OUTPUT inserted.REJECT_ID INTO @tessaro_claimed WHERE REJECT_ID = :id AND (state IS NULL OR state = :open) AND IsClient = :f6 AND IsBook = :f7 AND COALESCE(Analysed, 1) <> 0 AND COALESCE(DataError, '') = ''
UPDATE ZCD34.KX_RECEIVE_REJECT_ITEM SET detailState = :dstate WHERE REJECT_ID IN (SELECT k FROM @tessaro_claimed)
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT h.erp_reject_no FROM ZCD34.KX_RECEIVE_REJECT h INNER JOIN @tessaro_claimed t ON h.REJECT_ID = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34.KX_RECEIVE_REJECT h INNER JOIN @tessaro_claimed t ON h.REJECT_ID = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY LOGISTICS_NO, ITEM_ID) AS tessaro_line FROM ZCD34.KX_RECEIVE_REJECT_ITEM d WHERE d.REJECT_ID = @tessaro_key AND d.REJECT_ID IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- claim and read JT (5 values)
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34.kx_send_reject SET total_status = :state, update_time = :now OUTPUT inserted.reject_id INTO @tessaro_claimed WHERE reject_id = :id AND (total_status IS NULL OR total_status = :open)
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT h.erp_reject_no FROM ZCD34.kx_send_reject h INNER JOIN @tessaro_claimed t ON h.reject_id = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34.kx_send_reject h INNER JOIN @tessaro_claimed t ON h.reject_id = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY item_id) AS tessaro_line FROM ZCD34.kx_send_reject_item d WHERE d.reject_id = @tessaro_key AND d.reject_id IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- number and writes (7 values)
SET NOCOUNT ON
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @station_id nvarchar(4000) = :p2, @code nvarchar(4000) = :p3
EXEC @RETURN_VALUE = Up_CREATECustomCode @receipts_class = @receipts_class, @station_id = @station_id, @code = @code OUTPUT
INSERT INTO yw_px (px_id, c_id) VALUES (@code, :v1)
INSERT INTO yw_px_item (px_id, h_id) VALUES (@code, :v1), (@code, :v3)
UPDATE t SET no = @code WHERE id = :id
SET NOCOUNT OFF
SELECT @code AS [code]
GO
