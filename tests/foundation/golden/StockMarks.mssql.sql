SELECT TOP 0 BookID, StationID, Amount, LastUpdateDateTime INTO #tessaro_save FROM ZCD34..KX_BookStock
GO
INSERT INTO #tessaro_save (BookID, StationID, Amount, LastUpdateDateTime) VALUES (:p1, :p2, :p3, :p4)
GO
UPDATE t SET t.LastUpdateDateTime = s.LastUpdateDateTime FROM ZCD34..KX_BookStock AS t INNER JOIN #tessaro_save AS s ON t.BookID = s.BookID AND t.StationID = s.StationID
Delete #tessaro_save Where EXISTS (SELECT 1 FROM ZCD34..KX_BookStock AS t WHERE t.BookID = #tessaro_save.BookID AND t.StationID = #tessaro_save.StationID)
INSERT INTO ZCD34..KX_BookStock (BookID, StationID, Amount, LastUpdateDateTime) SELECT s.BookID, s.StationID, s.Amount, s.LastUpdateDateTime FROM #tessaro_save AS s
DROP TABLE #tessaro_save
GO
