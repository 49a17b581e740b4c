-- quoteIdentifier, quoteLiteral
SELECT [Book]]Name] FROM T_X WHERE Name = N'O''Neil 书店'
GO

-- qualifiedTable
SELECT 1 AS v FROM ZCD34..KX_OtherSet
GO

-- columnType, columnDefinition: ORDER_ID
CREATE TABLE T_X ([ORDER_ID] nvarchar(100) NOT NULL, Other nvarchar(100))
GO

-- columnType, columnDefinition: Remark
CREATE TABLE T_X ([Remark] nvarchar(max) NULL, Other nvarchar(max))
GO

-- columnType, columnDefinition: Amount
CREATE TABLE T_X ([Amount] int NOT NULL DEFAULT (0), Other int)
GO

-- columnType, columnDefinition: Price
CREATE TABLE T_X ([Price] decimal(20, 7) NULL, Other decimal(20, 7))
GO

-- columnType, columnDefinition: UpdateDateTime
CREATE TABLE T_X ([UpdateDateTime] datetime NULL DEFAULT (GETDATE()), Other datetime)
GO

-- columnType, columnDefinition: BillDate
CREATE TABLE T_X ([BillDate] date NULL, Other date)
GO

-- columnType, columnDefinition: IsSelect
CREATE TABLE T_X ([IsSelect] int NOT NULL DEFAULT (0), Other int)
GO

-- columnType, columnDefinition: ID
CREATE TABLE T_X ([ID] int IDENTITY(1, 1) NOT NULL, Other int IDENTITY(1, 1))
GO

-- serverTimeText, serverNow, serverDate, newGuidText
SELECT CONVERT(VARCHAR(19), GETDATE(), 120) AS a, GETDATE() AS b, CONVERT(VARCHAR(10), GETDATE(), 23) AS c, CONVERT(VARCHAR(36), NEWID()) AS e
GO

-- databaseExistsQuery
 Select 1 From master.dbo.sysdatabases Where name='ZCD34'
GO

-- createDatabase
CREATE DATABASE [ZCD34]
GO

-- tableExistsQuery
SELECT 1 WHERE OBJECT_ID(N'ZCD34..KX_OtherSet', N'U') IS NOT NULL
GO

-- columnListQuery
SELECT a.name FROM ZCD34..syscolumns a WHERE a.id = OBJECT_ID(N'ZCD34..KX_OtherSet') ORDER BY a.colid
GO

-- createTable
IF OBJECT_ID(N'ZCD34..KX_Sample', N'U') IS NULL
CREATE TABLE ZCD34..KX_Sample (
    [ORDER_ID] nvarchar(100) NOT NULL,
    [Remark] nvarchar(max) NULL,
    [Amount] int NOT NULL DEFAULT (0),
    [Price] decimal(20, 7) NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE()),
    [BillDate] date NULL,
    [IsSelect] int NOT NULL DEFAULT (0),
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

-- addColumn
ALTER TABLE ZCD34..KX_Sample ADD [Price] decimal(20, 7) NULL
GO

-- createIndex
IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_Sample_ORDER_ID_Amount' AND object_id = OBJECT_ID(N'ZCD34..KX_Sample'))
CREATE INDEX [IX_KX_Sample_ORDER_ID_Amount] ON ZCD34..KX_Sample ([ORDER_ID], [Amount])
GO

-- createIndex: unique, filtered
IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_Sample_ORDER_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_Sample'))
CREATE UNIQUE INDEX [UQ_KX_Sample_ORDER_ID] ON ZCD34..KX_Sample ([ORDER_ID]) WHERE [IsSelect] = 1
GO

-- dropIndex
IF EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_Sample_ORDER_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_Sample'))
DROP INDEX [UQ_KX_Sample_ORDER_ID] ON ZCD34..KX_Sample
GO

-- serverTimeQuery
Select CONVERT(VARCHAR(30),GETDATE(),121) as NowDate
GO

-- ownTableExistsQuery
select 1 from  sysobjects where  id = object_id('KX_OtherSet') and type = 'U'
GO

-- tablePrefix: another database
SELECT 1 AS v FROM ZCD34..T_X
GO

-- tablePrefix: the ERP's own
SELECT 1 AS v FROM ERP..T_X
GO

-- upsert
if exists (Select 1  From  T_X Where ORDER_ID = :p1) Update T_X Set Amount = :p2 Where ORDER_ID = :p1 Else Insert Into T_X(ORDER_ID, Amount) Values (:p1, :p2)
GO

-- upsert: insert when missing
if not exists (Select 1  From  T_X Where ORDER_ID = :p1) Insert Into T_X(ORDER_ID) Values (:p1)
GO

-- deleteStatement
Delete T_X Where ORDER_ID = :p1
GO

-- selectTop
SELECT TOP 5 ORDER_ID, Amount FROM T_X WHERE Amount > :p1 ORDER BY ORDER_ID
GO

-- selectPage
SELECT ORDER_ID, Amount FROM T_X WHERE Amount > :p1 ORDER BY ORDER_ID OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY
GO

-- batch
UPDATE T_X SET Amount = :p1 WHERE ORDER_ID = :p2
DELETE FROM T_Y WHERE ORDER_ID = :p3
SELECT 1 AS v
GO

-- procedureCall: by position
DECLARE @MaxID nvarchar(4000), @Code nvarchar(4000)
EXEC Up_GetMaxID :p1, :p2, :p3, @MaxID OUTPUT, @Code OUTPUT
SELECT @MaxID AS [MaxID], @Code AS [Code]
GO

-- procedureCall: by name
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @code nvarchar(4000) = :p2
EXEC @RETURN_VALUE = Up_CREATECustomCodeSerial @receipts_class = @receipts_class, @code = @code OUTPUT
SELECT @RETURN_VALUE AS [RETURN_VALUE], @code AS [code]
GO

-- procedureCall: by name, no return value
DECLARE @receipts_class nvarchar(4000) = :p1, @code nvarchar(4000) = :p2
EXEC Up_CREATECustomCodeSerial @receipts_class = @receipts_class, @code = @code OUTPUT
SELECT @code AS [code]
GO

-- procedureCall: by name, an input after the in/out argument
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @code nvarchar(4000) = :p2
EXEC @RETURN_VALUE = Up_CREATECustomCodeSerial @receipts_class = @receipts_class, @code = @code OUTPUT, @as_update = :p3
SELECT @RETURN_VALUE AS [RETURN_VALUE], @code AS [code]
GO

-- claimAndRead
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34..T_X SET State = :p1 OUTPUT inserted.ORDER_ID INTO @tessaro_claimed WHERE ORDER_ID = :p2 AND State = :p3
UPDATE ZCD34..T_X_ITEM SET DetailState = :p4 WHERE ORDER_ID IN (SELECT k FROM @tessaro_claimed)
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT h.No FROM ZCD34..T_X h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34..T_X h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY ITEM_ID) AS tessaro_line FROM ZCD34..T_X_ITEM d WHERE d.ORDER_ID = @tessaro_key AND d.ORDER_ID IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- claimAndRead: lines only read
SET NOCOUNT ON
DECLARE @tessaro_claimed TABLE (k varchar(8000))
UPDATE ZCD34..T_X SET State = :p1 OUTPUT inserted.ORDER_ID INTO @tessaro_claimed WHERE ORDER_ID = :p2
DECLARE @tessaro_key varchar(8000) = :tessaro_key
DECLARE @tessaro_created nvarchar(4000) = (SELECT h.No FROM ZCD34..T_X h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k)
SET NOCOUNT OFF
SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM ZCD34..T_X h INNER JOIN @tessaro_claimed t ON h.ORDER_ID = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY ITEM_ID) AS tessaro_line FROM ZCD34..T_X_ITEM d WHERE d.ORDER_ID = @tessaro_key AND d.ORDER_ID IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line
GO

-- withCallResult, callResult
SET NOCOUNT ON
DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @code nvarchar(4000) = :p2
EXEC @RETURN_VALUE = Up_CREATECustomCode @receipts_class = @receipts_class, @code = @code OUTPUT
INSERT INTO T_X (ORDER_ID, No) VALUES (:p3, @code)
UPDATE T_Y SET No = @code WHERE ORDER_ID = :p4
SET NOCOUNT OFF
SELECT @code AS [code]
GO

-- tokenTable
SELECT * FROM tempdb..[0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E]
GO

-- noLockHint
SELECT ORDER_ID FROM T_X WITH (NOLOCK) WHERE Amount = :p1
GO

-- lockingSelect
SELECT ORDER_ID, Amount FROM T_X WITH (UPDLOCK, ROWLOCK) WHERE ORDER_ID = :p1
GO

-- savepoint
SAVE TRANSACTION before_line
GO

-- rollbackToSavepoint
ROLLBACK TRANSACTION before_line
GO

-- sessionOptions
SET ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, ARITHABORT, CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON; SET NUMERIC_ROUNDABORT OFF
GO

-- gbkByteLength, textAsDateTime
SELECT datalength(cast(Name as varchar(max))) AS n FROM T_X WHERE UpdateDateTime > convert(datetime, :p1, 120)
GO

-- likeContains
SELECT 1 AS v FROM T_X WHERE Name LIKE N'%50!%!_![书]!!%' ESCAPE '!'
GO

-- createStage
SELECT TOP 0 ORDER_ID, Amount INTO #tessaro_save FROM ZCD34..T_X
GO

-- insertIntoStage
INSERT INTO #tessaro_save (ORDER_ID, Amount) VALUES (:p1, :p2)
GO

-- updateFromStage
UPDATE t SET t.Amount = s.Amount FROM ZCD34..T_X AS t INNER JOIN #tessaro_save AS s ON t.ORDER_ID = s.ORDER_ID
GO

-- insertFromStage
INSERT INTO ZCD34..T_X (ORDER_ID, Amount) SELECT s.ORDER_ID, s.Amount FROM #tessaro_save AS s WHERE NOT EXISTS (SELECT 1 FROM ZCD34..T_X AS t WHERE t.ORDER_ID = s.ORDER_ID)
GO

-- dropStage
DROP TABLE #tessaro_save
GO

-- updateFromSource
UPDATE k SET k.Amount = s.Amount, k.UpdateDateTime = s.Made FROM KX_BookStock AS k INNER JOIN (SELECT BookID, Amount, Made FROM T_X) AS s ON k.BookID = s.BookID WHERE k.Amount <> s.Amount
GO

-- updateFromSource: no guard
UPDATE k SET k.Amount = s.Amount FROM KX_BookStock AS k INNER JOIN (SELECT BookID, Amount FROM T_X) AS s ON k.BookID = s.BookID
GO

-- insertIfMissing
INSERT INTO ZCD34..KX_OtherSet ([Name], [Value], [Remark], [Made]) SELECT N'Station', 1, NULL, CONVERT(VARCHAR(19), GETDATE(), 120) WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_OtherSet WHERE [Name] = N'Station')
GO

