IF OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_ORDER (
    [ORDER_ID] nvarchar(100) NOT NULL,
    [ORDER_NO] nvarchar(255) NULL,
    [CLIENT_ID] nvarchar(100) NULL,
    [CLIENT_NAME] nvarchar(255) NULL,
    [NetClient_ID] nvarchar(100) NULL,
    [NetClient_Name] nvarchar(255) NULL,
    [CREATE_TIME] datetime NULL,
    [Address] nvarchar(255) NULL,
    [Linkman] nvarchar(255) NULL,
    [Telephone] nvarchar(255) NULL,
    [City] nvarchar(255) NULL,
    [TOTAL_MY] decimal(20, 7) NULL,
    [TOTAL_SY] decimal(20, 7) NULL,
    [postscript] nvarchar(max) NULL,
    [IsClient] int NULL,
    [IsBook] int NULL,
    [State] int NULL,
    [UpdateDateTime] datetime NULL,
    [is_export] nvarchar(255) NULL,
    [operator_id] nvarchar(100) NULL,
    [operator_name] nvarchar(255) NULL,
    [ReportType] nvarchar(255) NULL,
    [ReportResult] int NULL,
    [Analysed] int NULL,
    [DataError] nvarchar(max) NULL,
    [DetailMemo] nvarchar(max) NULL,
    [Operator] nvarchar(255) NULL,
    [TOTAL_STATUS] nvarchar(255) NULL,
    [IsSelect] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_ORDER_ORDER_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_ORDER_ORDER_ID] ON ZCD34..KX_RECEIVE_ORDER ([ORDER_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ORDER_CREATE_TIME' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER'))
CREATE INDEX [IX_KX_RECEIVE_ORDER_CREATE_TIME] ON ZCD34..KX_RECEIVE_ORDER ([CREATE_TIME])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ORDER_State' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER'))
CREATE INDEX [IX_KX_RECEIVE_ORDER_State] ON ZCD34..KX_RECEIVE_ORDER ([State])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_ORDER_Operator_NetClient_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_ORDER_Operator_NetClient_ID] ON ZCD34..KX_RECEIVE_ORDER ([Operator], [NetClient_ID]) WHERE [State] = 20000
GO

IF OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER_ITEM', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_ORDER_ITEM (
    [ORDER_ID] nvarchar(100) NOT NULL,
    [ITEM_ID] nvarchar(100) NOT NULL,
    [BOOK_ID] nvarchar(100) NULL,
    [BOOK_NAME] nvarchar(255) NULL,
    [RBookID] nvarchar(100) NULL,
    [RBookName] nvarchar(255) NULL,
    [ISBN] nvarchar(255) NULL,
    [StandISBN] nvarchar(255) NULL,
    [PRICE] decimal(20, 7) NULL,
    [Author] nvarchar(255) NULL,
    [PublishComName] nvarchar(255) NULL,
    [PublishName] nvarchar(255) NULL,
    [PublishDate] datetime NULL,
    [LOGISTICS_NO] nvarchar(255) NULL,
    [Sort_Number] nvarchar(255) NULL,
    [EXT_ISBN] nvarchar(255) NULL,
    [BookType] nvarchar(255) NULL,
    [KBID] nvarchar(255) NULL,
    [ZZID] nvarchar(255) NULL,
    [BCID] nvarchar(255) NULL,
    [PageCount] nvarchar(255) NULL,
    [PackageSize] nvarchar(255) NULL,
    [TempBook] nvarchar(255) NULL,
    [DISCOUNT] decimal(20, 7) NULL,
    [ORDER_AMOUNT] decimal(20, 7) NULL,
    [Memo] nvarchar(max) NULL,
    [IsProblem] int NULL,
    [DetailState] int NULL,
    [confirm_amount] decimal(20, 7) NULL,
    [confirm_discount] nvarchar(255) NULL,
    [IsSelect] int NULL,
    [IsTemp] int NULL,
    [book_type_name] nvarchar(255) NULL,
    [sell_type_id] nvarchar(100) NULL,
    [sell_type_name] nvarchar(255) NULL,
    [BooKStock] nvarchar(255) NULL,
    [UnPublished] nvarchar(255) NULL,
    [ImageUrl] nvarchar(1000) NULL,
    [Url] nvarchar(1000) NULL,
    [PXDiscount] decimal(20, 7) NULL,
    [ErpStockAmount] int NULL,
    [ITEM_STATUS] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_ORDER_ITEM_ORDER_ID_ITEM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER_ITEM'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_ORDER_ITEM_ORDER_ID_ITEM_ID] ON ZCD34..KX_RECEIVE_ORDER_ITEM ([ORDER_ID], [ITEM_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ORDER_ITEM_ITEM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER_ITEM'))
CREATE INDEX [IX_KX_RECEIVE_ORDER_ITEM_ITEM_ID] ON ZCD34..KX_RECEIVE_ORDER_ITEM ([ITEM_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ORDER_ITEM_RBookID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ORDER_ITEM'))
CREATE INDEX [IX_KX_RECEIVE_ORDER_ITEM_RBookID] ON ZCD34..KX_RECEIVE_ORDER_ITEM ([RBookID])
GO

IF OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_ALLOT (
    [ALLOT_ID] nvarchar(100) NOT NULL,
    [ALLOT_NO] nvarchar(255) NULL,
    [SUPPLIER_ID] nvarchar(100) NULL,
    [SUPPLIER_NAME] nvarchar(255) NULL,
    [NetSupplier_ID] nvarchar(100) NULL,
    [NetSupplier_Name] nvarchar(255) NULL,
    [CREATE_TIME] datetime NULL,
    [Address] nvarchar(255) NULL,
    [Linkman] nvarchar(255) NULL,
    [Telephone] nvarchar(255) NULL,
    [City] nvarchar(255) NULL,
    [TOTAL_MY] decimal(20, 7) NULL,
    [TOTAL_SY] decimal(20, 7) NULL,
    [postscript] nvarchar(max) NULL,
    [IsClient] int NULL,
    [IsBook] int NULL,
    [State] int NULL,
    [UpdateDateTime] datetime NULL,
    [is_export] nvarchar(255) NULL,
    [operator_id] nvarchar(100) NULL,
    [operator_name] nvarchar(255) NULL,
    [ReportType] nvarchar(255) NULL,
    [ReportResult] int NULL,
    [Analysed] int NULL,
    [DataError] nvarchar(max) NULL,
    [supplierErpAllotId] nvarchar(255) NULL,
    [Freight_Way] nvarchar(255) NULL,
    [Freight_No] nvarchar(255) NULL,
    [freight_Date] date NULL,
    [railway_Amount] int NULL,
    [DetailMemo] nvarchar(max) NULL,
    [IsSelect] int NULL,
    [erp_jh_no] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_ALLOT_ALLOT_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_ALLOT_ALLOT_ID] ON ZCD34..KX_RECEIVE_ALLOT ([ALLOT_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ALLOT_CREATE_TIME' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT'))
CREATE INDEX [IX_KX_RECEIVE_ALLOT_CREATE_TIME] ON ZCD34..KX_RECEIVE_ALLOT ([CREATE_TIME])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ALLOT_State' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT'))
CREATE INDEX [IX_KX_RECEIVE_ALLOT_State] ON ZCD34..KX_RECEIVE_ALLOT ([State])
GO

IF OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT_ITEM', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_ALLOT_ITEM (
    [ALLOT_ID] nvarchar(100) NOT NULL,
    [ALLOT_ITEM_ID] nvarchar(100) NOT NULL,
    [BOOK_ID] nvarchar(100) NULL,
    [BOOK_NAME] nvarchar(255) NULL,
    [RBookID] nvarchar(100) NULL,
    [RBookName] nvarchar(255) NULL,
    [ISBN] nvarchar(255) NULL,
    [StandISBN] nvarchar(255) NULL,
    [PRICE] decimal(20, 7) NULL,
    [Author] nvarchar(255) NULL,
    [PublishComName] nvarchar(255) NULL,
    [PublishName] nvarchar(255) NULL,
    [PublishDate] datetime NULL,
    [LOGISTICS_NO] nvarchar(255) NULL,
    [Sort_Number] nvarchar(255) NULL,
    [EXT_ISBN] nvarchar(255) NULL,
    [BookType] nvarchar(255) NULL,
    [KBID] nvarchar(255) NULL,
    [ZZID] nvarchar(255) NULL,
    [BCID] nvarchar(255) NULL,
    [PageCount] nvarchar(255) NULL,
    [PackageSize] nvarchar(255) NULL,
    [TempBook] nvarchar(255) NULL,
    [DISCOUNT] decimal(20, 7) NULL,
    [AMOUNT] decimal(20, 7) NULL,
    [IsProblem] int NULL,
    [DetailState] int NULL,
    [confirm_amount] decimal(20, 7) NULL,
    [confirm_discount] nvarchar(255) NULL,
    [IsSelect] int NULL,
    [IsTemp] int NULL,
    [book_type_name] nvarchar(255) NULL,
    [sell_type_id] nvarchar(100) NULL,
    [sell_type_name] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_ALLOT_ITEM_ALLOT_ID_ALLOT_ITEM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT_ITEM'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_ALLOT_ITEM_ALLOT_ID_ALLOT_ITEM_ID] ON ZCD34..KX_RECEIVE_ALLOT_ITEM ([ALLOT_ID], [ALLOT_ITEM_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_ALLOT_ITEM_RBookID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_ALLOT_ITEM'))
CREATE INDEX [IX_KX_RECEIVE_ALLOT_ITEM_RBookID] ON ZCD34..KX_RECEIVE_ALLOT_ITEM ([RBookID])
GO

IF OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_REJECT (
    [REJECT_ID] nvarchar(100) NOT NULL,
    [reject_no] nvarchar(255) NULL,
    [clientErpRejectId] nvarchar(255) NULL,
    [CLIENT_ID] nvarchar(100) NULL,
    [CLIENT_NAME] nvarchar(255) NULL,
    [NetClient_ID] nvarchar(100) NULL,
    [NetClient_Name] nvarchar(255) NULL,
    [CREATE_TIME] datetime NULL,
    [Address] nvarchar(255) NULL,
    [Linkman] nvarchar(255) NULL,
    [Telephone] nvarchar(255) NULL,
    [City] nvarchar(255) NULL,
    [TOTAL_MY] decimal(20, 7) NULL,
    [TOTAL_SY] decimal(20, 7) NULL,
    [postscript] nvarchar(max) NULL,
    [IsClient] int NULL,
    [IsBook] int NULL,
    [State] int NULL,
    [UpdateDateTime] datetime NULL,
    [is_export] nvarchar(255) NULL,
    [operator_id] nvarchar(100) NULL,
    [operator_name] nvarchar(255) NULL,
    [ReportType] nvarchar(255) NULL,
    [ReportResult] int NULL,
    [Analysed] int NULL,
    [DataError] nvarchar(max) NULL,
    [total_status] int NULL,
    [erp_reject_no] nvarchar(255) NULL,
    [src_status] nvarchar(255) NULL,
    [DetailMemo] nvarchar(max) NULL,
    [Receiving_time] datetime NULL,
    [checker_name] nvarchar(255) NULL,
    [check_time] datetime NULL,
    [is_mistake] int NULL,
    [IsSelect] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_REJECT_REJECT_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_REJECT_REJECT_ID] ON ZCD34..KX_RECEIVE_REJECT ([REJECT_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_REJECT_CREATE_TIME' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT'))
CREATE INDEX [IX_KX_RECEIVE_REJECT_CREATE_TIME] ON ZCD34..KX_RECEIVE_REJECT ([CREATE_TIME])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_REJECT_State' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT'))
CREATE INDEX [IX_KX_RECEIVE_REJECT_State] ON ZCD34..KX_RECEIVE_REJECT ([State])
GO

IF OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT_ITEM', N'U') IS NULL
CREATE TABLE ZCD34..KX_RECEIVE_REJECT_ITEM (
    [REJECT_ID] nvarchar(100) NOT NULL,
    [ITEM_ID] nvarchar(100) NOT NULL,
    [BOOK_ID] nvarchar(100) NULL,
    [BOOK_NAME] nvarchar(255) NULL,
    [RBookID] nvarchar(100) NULL,
    [RBookName] nvarchar(255) NULL,
    [ISBN] nvarchar(255) NULL,
    [StandISBN] nvarchar(255) NULL,
    [PRICE] decimal(20, 7) NULL,
    [Author] nvarchar(255) NULL,
    [PublishComName] nvarchar(255) NULL,
    [PublishName] nvarchar(255) NULL,
    [PublishDate] datetime NULL,
    [LOGISTICS_NO] nvarchar(255) NULL,
    [Sort_Number] nvarchar(255) NULL,
    [EXT_ISBN] nvarchar(255) NULL,
    [BookType] nvarchar(255) NULL,
    [KBID] nvarchar(255) NULL,
    [ZZID] nvarchar(255) NULL,
    [BCID] nvarchar(255) NULL,
    [PageCount] nvarchar(255) NULL,
    [PackageSize] nvarchar(255) NULL,
    [TempBook] nvarchar(255) NULL,
    [DISCOUNT] decimal(20, 7) NULL,
    [REJECT_AMOUNT] decimal(20, 7) NULL,
    [Memo] nvarchar(max) NULL,
    [IsProblem] int NULL,
    [DetailState] int NULL,
    [confirm_amount] decimal(20, 7) NULL,
    [confirm_discount] nvarchar(255) NULL,
    [IsSelect] int NULL,
    [IsTemp] int NULL,
    [book_type_name] nvarchar(255) NULL,
    [sell_type_id] nvarchar(100) NULL,
    [sell_type_name] nvarchar(255) NULL,
    [Book_State] int NULL,
    [check_state] int NULL,
    [ErpActionTHAmount] decimal(20, 7) NULL,
    [PXDiscount] decimal(20, 7) NULL,
    [reject_deadline] date NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_RECEIVE_REJECT_ITEM_REJECT_ID_ITEM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT_ITEM'))
CREATE UNIQUE INDEX [UQ_KX_RECEIVE_REJECT_ITEM_REJECT_ID_ITEM_ID] ON ZCD34..KX_RECEIVE_REJECT_ITEM ([REJECT_ID], [ITEM_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_REJECT_ITEM_ITEM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT_ITEM'))
CREATE INDEX [IX_KX_RECEIVE_REJECT_ITEM_ITEM_ID] ON ZCD34..KX_RECEIVE_REJECT_ITEM ([ITEM_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_RECEIVE_REJECT_ITEM_RBookID' AND object_id = OBJECT_ID(N'ZCD34..KX_RECEIVE_REJECT_ITEM'))
CREATE INDEX [IX_KX_RECEIVE_REJECT_ITEM_RBookID] ON ZCD34..KX_RECEIVE_REJECT_ITEM ([RBookID])
GO

IF OBJECT_ID(N'ZCD34..T_COMPANY', N'U') IS NULL
CREATE TABLE ZCD34..T_COMPANY (
    [COMPANY_ID] nvarchar(100) NOT NULL,
    [COMPANY_NAME] nvarchar(255) NULL,
    [COMPANY_ADDR] nvarchar(255) NULL,
    [LINKMAN] nvarchar(255) NULL,
    [TEL_CODE] nvarchar(255) NULL,
    [QQ] nvarchar(255) NULL,
    [PROVINCE] nvarchar(255) NULL,
    [CITY] nvarchar(255) NULL,
    [Company_Type] int NULL,
    [COMPANY_SITE] nvarchar(1000) NULL,
    [IMAGE_ID] nvarchar(100) NULL,
    [provinceStr] nvarchar(255) NULL,
    [citystr] nvarchar(255) NULL,
    [MOBILE] nvarchar(255) NULL,
    [IsMatch] int NULL,
    [COMPANY_NAME_PY] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_T_COMPANY_COMPANY_ID' AND object_id = OBJECT_ID(N'ZCD34..T_COMPANY'))
CREATE UNIQUE INDEX [UQ_T_COMPANY_COMPANY_ID] ON ZCD34..T_COMPANY ([COMPANY_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_COMPANY_Company_Type' AND object_id = OBJECT_ID(N'ZCD34..T_COMPANY'))
CREATE INDEX [IX_T_COMPANY_Company_Type] ON ZCD34..T_COMPANY ([Company_Type])
GO

IF OBJECT_ID(N'ZCD34..T_BOOK', N'U') IS NULL
CREATE TABLE ZCD34..T_BOOK (
    [BOOK_ID] nvarchar(100) NULL,
    [QML_ID] nvarchar(100) NULL,
    [CODE_PUBLISH_COM] nvarchar(255) NULL,
    [ISBN] nvarchar(255) NULL,
    [BOOK_NAME] nvarchar(255) NULL,
    [AUTHOR] nvarchar(255) NULL,
    [TRANSLATOR] nvarchar(255) NULL,
    [PUBLISH_COMPANY] nvarchar(255) NULL,
    [IMAGE_URL] nvarchar(1000) NULL,
    [CODE_FORMAT] nvarchar(255) NULL,
    [CODE_BINDING] nvarchar(255) NULL,
    [CODE_EDITION] nvarchar(255) NULL,
    [ATTACH] nvarchar(255) NULL,
    [COMMEND_TYPES] nvarchar(255) NULL,
    [CODE_CATALOG] nvarchar(255) NULL,
    [COM_CODE_CATALOG_STR] nvarchar(255) NULL,
    [STOCK] nvarchar(255) NULL,
    [CHAPTER] nvarchar(max) NULL,
    [DESCRIPTION] nvarchar(max) NULL,
    [COMMEND] nvarchar(max) NULL,
    [UPDATE_KEY] nvarchar(255) NULL,
    [PRICE] decimal(20, 7) NULL,
    [PUBLISH_DATE] date NULL,
    [CREATE_TIME] datetime NULL,
    [PAGE_NUM] nvarchar(255) NULL,
    [PACKAGESIZE] nvarchar(255) NULL,
    [VERSION] int NULL,
    [RESUME] nvarchar(255) NULL,
    [IsLoadDown] int NULL,
    [PublishDate] date NULL,
    [LOGISTICS_NO] nvarchar(255) NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_pda_reject_book_check', N'U') IS NULL
CREATE TABLE ZCD34..t_pda_reject_book_check (
    [reject_id] nvarchar(100) NULL,
    [isbn] nvarchar(255) NULL,
    [lbook_id] nvarchar(100) NULL,
    [book_name] nvarchar(255) NULL,
    [price] decimal(20, 7) NULL,
    [amount] decimal(20, 7) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_t_pda_reject_book_check_reject_id' AND object_id = OBJECT_ID(N'ZCD34..t_pda_reject_book_check'))
CREATE INDEX [IX_t_pda_reject_book_check_reject_id] ON ZCD34..t_pda_reject_book_check ([reject_id])
GO

IF OBJECT_ID(N'ZCD34..KX_CONTEXT_PARAM', N'U') IS NULL
CREATE TABLE ZCD34..KX_CONTEXT_PARAM (
    [Param_Name] nvarchar(100) NOT NULL,
    [Param_Value] nvarchar(255) NULL,
    [Flag] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_CONTEXT_PARAM_Param_Name_Flag' AND object_id = OBJECT_ID(N'ZCD34..KX_CONTEXT_PARAM'))
CREATE UNIQUE INDEX [UQ_KX_CONTEXT_PARAM_Param_Name_Flag] ON ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Flag])
GO

IF OBJECT_ID(N'ZCD34..KX_OtherSet', N'U') IS NULL
CREATE TABLE ZCD34..KX_OtherSet (
    [SetName] nvarchar(100) NOT NULL,
    [SetValue] nvarchar(1000) NULL,
    [Flag] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_OtherSet_SetName_Flag' AND object_id = OBJECT_ID(N'ZCD34..KX_OtherSet'))
CREATE UNIQUE INDEX [UQ_KX_OtherSet_SetName_Flag] ON ZCD34..KX_OtherSet ([SetName], [Flag])
GO

IF OBJECT_ID(N'ZCD34..KX_StationInfo', N'U') IS NULL
CREATE TABLE ZCD34..KX_StationInfo (
    [UserName] nvarchar(100) NOT NULL,
    [StationCode] nvarchar(100) NULL,
    [StationName] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_StationInfo_UserName' AND object_id = OBJECT_ID(N'ZCD34..KX_StationInfo'))
CREATE UNIQUE INDEX [UQ_KX_StationInfo_UserName] ON ZCD34..KX_StationInfo ([UserName])
GO

IF OBJECT_ID(N'ZCD34..KX_UpdateInfo', N'U') IS NULL
CREATE TABLE ZCD34..KX_UpdateInfo (
    [UpdateName] nvarchar(100) NOT NULL,
    [UpdateValue] int NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE())
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_UpdateInfo_UpdateName' AND object_id = OBJECT_ID(N'ZCD34..KX_UpdateInfo'))
CREATE UNIQUE INDEX [UQ_KX_UpdateInfo_UpdateName] ON ZCD34..KX_UpdateInfo ([UpdateName])
GO

IF OBJECT_ID(N'ZCD34..KX_PurViewInfo', N'U') IS NULL
CREATE TABLE ZCD34..KX_PurViewInfo (
    [UserID] nvarchar(100) NULL,
    [COMPANY_ID] nvarchar(100) NULL,
    [GrantAll] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_PurViewInfo_UserID' AND object_id = OBJECT_ID(N'ZCD34..KX_PurViewInfo'))
CREATE INDEX [IX_KX_PurViewInfo_UserID] ON ZCD34..KX_PurViewInfo ([UserID])
GO

IF OBJECT_ID(N'ZCD34..T_MSG_LOG', N'U') IS NULL
CREATE TABLE ZCD34..T_MSG_LOG (
    [LOG_ID] nvarchar(255) NULL,
    [MessageTitle] nvarchar(255) NULL,
    [MESSAGE_Type] nvarchar(255) NULL,
    [MESSAGE] nvarchar(max) NULL,
    [CREATE_TIME] datetime NULL DEFAULT (GETDATE())
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_MSG_LOG_CREATE_TIME' AND object_id = OBJECT_ID(N'ZCD34..T_MSG_LOG'))
CREATE INDEX [IX_T_MSG_LOG_CREATE_TIME] ON ZCD34..T_MSG_LOG ([CREATE_TIME])
GO

IF OBJECT_ID(N'ZCD34..T_Error_LOG', N'U') IS NULL
CREATE TABLE ZCD34..T_Error_LOG (
    [LOG_ID] nvarchar(255) NULL,
    [MessageTitle] nvarchar(255) NULL,
    [MESSAGE_Type] nvarchar(255) NULL,
    [MESSAGE] nvarchar(max) NULL,
    [CREATE_TIME] datetime NULL DEFAULT (GETDATE()),
    [Flag] int NULL DEFAULT (0)
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_Error_LOG_CREATE_TIME' AND object_id = OBJECT_ID(N'ZCD34..T_Error_LOG'))
CREATE INDEX [IX_T_Error_LOG_CREATE_TIME] ON ZCD34..T_Error_LOG ([CREATE_TIME])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_Error_LOG_LOG_ID' AND object_id = OBJECT_ID(N'ZCD34..T_Error_LOG'))
CREATE INDEX [IX_T_Error_LOG_LOG_ID] ON ZCD34..T_Error_LOG ([LOG_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_PX', N'U') IS NULL
CREATE TABLE ZCD34..KX_PX (
    [px_id] nvarchar(100) NOT NULL,
    [MarkFlag] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_PX_px_id' AND object_id = OBJECT_ID(N'ZCD34..KX_PX'))
CREATE UNIQUE INDEX [UQ_KX_PX_px_id] ON ZCD34..KX_PX ([px_id])
GO

IF OBJECT_ID(N'ZCD34..KX_JH', N'U') IS NULL
CREATE TABLE ZCD34..KX_JH (
    [jh_id] nvarchar(100) NOT NULL,
    [MarkFlag] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_JH_jh_id' AND object_id = OBJECT_ID(N'ZCD34..KX_JH'))
CREATE UNIQUE INDEX [UQ_KX_JH_jh_id] ON ZCD34..KX_JH ([jh_id])
GO

IF OBJECT_ID(N'ZCD34..KX_Order', N'U') IS NULL
CREATE TABLE ZCD34..KX_Order (
    [Order_ID] nvarchar(100) NOT NULL,
    [MarkFlag] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_Order_Order_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_Order'))
CREATE UNIQUE INDEX [UQ_KX_Order_Order_ID] ON ZCD34..KX_Order ([Order_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_ORDER_PXD', N'U') IS NULL
CREATE TABLE ZCD34..KX_ORDER_PXD (
    [ORDER_ID] nvarchar(100) NULL,
    [PXD_ID] nvarchar(100) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_ORDER_PXD_PXD_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_ORDER_PXD'))
CREATE INDEX [IX_KX_ORDER_PXD_PXD_ID] ON ZCD34..KX_ORDER_PXD ([PXD_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_ORDER_PXD_ORDER_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_ORDER_PXD'))
CREATE UNIQUE INDEX [UQ_KX_ORDER_PXD_ORDER_ID] ON ZCD34..KX_ORDER_PXD ([ORDER_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_BOOK_MAPPING', N'U') IS NULL
CREATE TABLE ZCD34..KX_BOOK_MAPPING (
    [LBOOK_ID] nvarchar(100) NOT NULL,
    [RBOOK_ID] nvarchar(100) NULL,
    [EXT_ISBN] nvarchar(255) NULL,
    [Company_ID] nvarchar(100) NULL,
    [Flag] nvarchar(255) NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE())
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_BOOK_MAPPING_LBOOK_ID_Company_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_BOOK_MAPPING'))
CREATE UNIQUE INDEX [UQ_KX_BOOK_MAPPING_LBOOK_ID_Company_ID] ON ZCD34..KX_BOOK_MAPPING ([LBOOK_ID], [Company_ID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_BOOK_MAPPING_RBOOK_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_BOOK_MAPPING'))
CREATE INDEX [IX_KX_BOOK_MAPPING_RBOOK_ID] ON ZCD34..KX_BOOK_MAPPING ([RBOOK_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_BOOK_NOMAPPING', N'U') IS NULL
CREATE TABLE ZCD34..KX_BOOK_NOMAPPING (
    [LCOM_ID] nvarchar(100) NOT NULL,
    [RCOM_ID] nvarchar(100) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_BOOK_NOMAPPING_LCOM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_BOOK_NOMAPPING'))
CREATE UNIQUE INDEX [UQ_KX_BOOK_NOMAPPING_LCOM_ID] ON ZCD34..KX_BOOK_NOMAPPING ([LCOM_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_BookType', N'U') IS NULL
CREATE TABLE ZCD34..KX_BookType (
    [PCode] nvarchar(100) NULL,
    [Code] nvarchar(100) NULL,
    [CodeName] nvarchar(255) NULL,
    [IsRoot] nvarchar(255) NULL,
    [OrderNo] nvarchar(255) NULL
)
GO

IF OBJECT_ID(N'ZCD34..KX_StandBookISBN', N'U') IS NULL
CREATE TABLE ZCD34..KX_StandBookISBN (
    [BookID] nvarchar(100) NOT NULL,
    [BookName] nvarchar(255) NULL,
    [ISBN] nvarchar(255) NULL,
    [LastUpdateDateTime] datetime NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE())
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_StandBookISBN_BookID' AND object_id = OBJECT_ID(N'ZCD34..KX_StandBookISBN'))
CREATE UNIQUE INDEX [UQ_KX_StandBookISBN_BookID] ON ZCD34..KX_StandBookISBN ([BookID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_StandBookISBN_ISBN' AND object_id = OBJECT_ID(N'ZCD34..KX_StandBookISBN'))
CREATE INDEX [IX_KX_StandBookISBN_ISBN] ON ZCD34..KX_StandBookISBN ([ISBN])
GO

IF OBJECT_ID(N'ZCD34..KX_BookStock', N'U') IS NULL
CREATE TABLE ZCD34..KX_BookStock (
    [BookID] nvarchar(100) NOT NULL,
    [StationID] nvarchar(100) NOT NULL,
    [Amount] nvarchar(255) NULL,
    [LastUpdateDateTime] datetime NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_BookStock_BookID_StationID' AND object_id = OBJECT_ID(N'ZCD34..KX_BookStock'))
CREATE UNIQUE INDEX [UQ_KX_BookStock_BookID_StationID] ON ZCD34..KX_BookStock ([BookID], [StationID])
GO

IF OBJECT_ID(N'ZCD34..T_ConflictBook', N'U') IS NULL
CREATE TABLE ZCD34..T_ConflictBook (
    [LBookId] nvarchar(100) NOT NULL,
    [RBookId] nvarchar(100) NOT NULL,
    [ISBN] nvarchar(255) NULL,
    [BookName] nvarchar(255) NULL,
    [PublishComName] nvarchar(255) NULL,
    [Price] decimal(20, 7) NULL,
    [PublishDate] date NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_T_ConflictBook_LBookId_RBookId' AND object_id = OBJECT_ID(N'ZCD34..T_ConflictBook'))
CREATE UNIQUE INDEX [UQ_T_ConflictBook_LBookId_RBookId] ON ZCD34..T_ConflictBook ([LBookId], [RBookId])
GO

IF OBJECT_ID(N'ZCD34..t_b2c_book_upload', N'U') IS NULL
CREATE TABLE ZCD34..t_b2c_book_upload (
    [LBOOK_ID] nvarchar(100) NOT NULL,
    [RBOOK_ID] nvarchar(100) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_t_b2c_book_upload_LBOOK_ID' AND object_id = OBJECT_ID(N'ZCD34..t_b2c_book_upload'))
CREATE UNIQUE INDEX [UQ_t_b2c_book_upload_LBOOK_ID] ON ZCD34..t_b2c_book_upload ([LBOOK_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_PUBLISH_COM', N'U') IS NULL
CREATE TABLE ZCD34..KX_PUBLISH_COM (
    [LPUBLISH_COM_ID] nvarchar(100) NULL,
    [RPUBLISH_COM_CODE] nvarchar(100) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_PUBLISH_COM_LPUBLISH_COM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_PUBLISH_COM'))
CREATE INDEX [IX_KX_PUBLISH_COM_LPUBLISH_COM_ID] ON ZCD34..KX_PUBLISH_COM ([LPUBLISH_COM_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_CODE_MAPPING', N'U') IS NULL
CREATE TABLE ZCD34..KX_CODE_MAPPING (
    [LCODE] nvarchar(100) NULL,
    [LCODENAME] nvarchar(255) NULL,
    [Flag] int NULL,
    [RCODE] nvarchar(100) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_CODE_MAPPING_Flag_LCODE' AND object_id = OBJECT_ID(N'ZCD34..KX_CODE_MAPPING'))
CREATE INDEX [IX_KX_CODE_MAPPING_Flag_LCODE] ON ZCD34..KX_CODE_MAPPING ([Flag], [LCODE])
GO

IF OBJECT_ID(N'ZCD34..t_erp_company', N'U') IS NULL
CREATE TABLE ZCD34..t_erp_company (
    [company_id] nvarchar(100) NULL,
    [company_name] nvarchar(255) NULL,
    [company_py] nvarchar(255) NULL,
    [company_type] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_t_erp_company_company_type' AND object_id = OBJECT_ID(N'ZCD34..t_erp_company'))
CREATE INDEX [IX_t_erp_company_company_type] ON ZCD34..t_erp_company ([company_type])
GO

IF OBJECT_ID(N'ZCD34..T_COMPANY_MAPPING', N'U') IS NULL
CREATE TABLE ZCD34..T_COMPANY_MAPPING (
    [RCOM_ID] nvarchar(100) NULL,
    [LCOM_ID] nvarchar(100) NULL,
    [COM_TYPE] int NULL,
    [RCompany_Name] nvarchar(255) NULL,
    [IsUpSaleData] int NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE())
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_COMPANY_MAPPING_RCOM_ID_COM_TYPE' AND object_id = OBJECT_ID(N'ZCD34..T_COMPANY_MAPPING'))
CREATE INDEX [IX_T_COMPANY_MAPPING_RCOM_ID_COM_TYPE] ON ZCD34..T_COMPANY_MAPPING ([RCOM_ID], [COM_TYPE])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_T_COMPANY_MAPPING_LCOM_ID' AND object_id = OBJECT_ID(N'ZCD34..T_COMPANY_MAPPING'))
CREATE INDEX [IX_T_COMPANY_MAPPING_LCOM_ID] ON ZCD34..T_COMPANY_MAPPING ([LCOM_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_CLIENTorFACTORY_NOMAPPING', N'U') IS NULL
CREATE TABLE ZCD34..KX_CLIENTorFACTORY_NOMAPPING (
    [LCOM_ID] nvarchar(100) NULL,
    [COMPANYTYPE] int NULL,
    [Telephone] nvarchar(255) NULL,
    [COMPANYNAME] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_CLIENTorFACTORY_NOMAPPING_LCOM_ID' AND object_id = OBJECT_ID(N'ZCD34..KX_CLIENTorFACTORY_NOMAPPING'))
CREATE INDEX [IX_KX_CLIENTorFACTORY_NOMAPPING_LCOM_ID] ON ZCD34..KX_CLIENTorFACTORY_NOMAPPING ([LCOM_ID])
GO

IF OBJECT_ID(N'ZCD34..KX_CheckUpAccount', N'U') IS NULL
CREATE TABLE ZCD34..KX_CheckUpAccount (
    [AccountID] nvarchar(100) NOT NULL,
    [AccountNo] nvarchar(255) NULL,
    [ClientOrFactoryID] nvarchar(100) NULL,
    [ClientOrFactoryName] nvarchar(255) NULL,
    [BeginDate] datetime NULL,
    [EndDate] datetime NULL,
    [DateArea] nvarchar(255) NULL,
    [TableCount] int NULL,
    [TotalBookNumber] int NULL,
    [FYTotalMoney] decimal(20, 7) NULL,
    [YSFTotalMoney] decimal(20, 7) NULL,
    [HasSFTotalMoney] decimal(20, 7) NULL,
    [PreSFTotalMoney] decimal(20, 7) NULL,
    [NotskTotalMoney] decimal(20, 7) NULL,
    [MYMoney] decimal(20, 7) NULL,
    [State] nvarchar(255) NULL,
    [SrcMark] nvarchar(255) NULL,
    [BussinssType] nvarchar(255) NULL,
    [Memo] nvarchar(200) NULL,
    [UpdateDateTime] datetime NULL DEFAULT (GETDATE()),
    [ERPAccountNo] nvarchar(255) NULL,
    [IsSelect] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_CheckUpAccount_AccountID' AND object_id = OBJECT_ID(N'ZCD34..KX_CheckUpAccount'))
CREATE UNIQUE INDEX [UQ_KX_CheckUpAccount_AccountID] ON ZCD34..KX_CheckUpAccount ([AccountID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_CheckUpAccount_ClientOrFactoryID' AND object_id = OBJECT_ID(N'ZCD34..KX_CheckUpAccount'))
CREATE INDEX [IX_KX_CheckUpAccount_ClientOrFactoryID] ON ZCD34..KX_CheckUpAccount ([ClientOrFactoryID])
GO

IF OBJECT_ID(N'ZCD34..KX_CheckUpAccount_ITEM', N'U') IS NULL
CREATE TABLE ZCD34..KX_CheckUpAccount_ITEM (
    [ItemID] nvarchar(100) NOT NULL,
    [AccountID] nvarchar(100) NULL,
    [TableCode] nvarchar(255) NULL,
    [CreateDateTime] datetime NULL,
    [ProcessOpID] nvarchar(100) NULL,
    [TableType] nvarchar(255) NULL,
    [ClientOrFactoryID] nvarchar(100) NULL,
    [CreateOpID] nvarchar(100) NULL,
    [DepID] nvarchar(100) NULL,
    [StationID] nvarchar(100) NULL,
    [TotalBookCount] decimal(20, 7) NULL,
    [TotalBookNumber] decimal(20, 7) NULL,
    [DfyTotalmoney] decimal(20, 7) NULL,
    [Dystotalmoney] decimal(20, 7) NULL,
    [DdeleTotalmoney] decimal(20, 7) NULL,
    [MoneyPre] decimal(20, 7) NULL,
    [DyskTotalmoney] decimal(20, 7) NULL,
    [DXsTotalmoney] decimal(20, 7) NULL,
    [DXsTotalallmoney] decimal(20, 7) NULL,
    [DXtTotalmoney] decimal(20, 7) NULL,
    [DXtTotalallmoney] decimal(20, 7) NULL,
    [DskTotalmoney] decimal(20, 7) NULL,
    [Dtotalmoney] decimal(20, 7) NULL,
    [YSFTotalMoney] decimal(20, 7) NULL,
    [NotskTotalMoney] decimal(20, 7) NULL,
    [MYMoney] decimal(20, 7) NULL,
    [DjhTotalmoney] decimal(20, 7) NULL,
    [DjhTotalallmoney] decimal(20, 7) NULL,
    [DjtTotalmoney] decimal(20, 7) NULL,
    [DjtTotalallmoney] decimal(20, 7) NULL,
    [DfkTotalmoney] decimal(20, 7) NULL,
    [Memo] nvarchar(max) NULL,
    [IsSelect] int NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_KX_CheckUpAccount_ITEM_ItemID' AND object_id = OBJECT_ID(N'ZCD34..KX_CheckUpAccount_ITEM'))
CREATE UNIQUE INDEX [UQ_KX_CheckUpAccount_ITEM_ItemID] ON ZCD34..KX_CheckUpAccount_ITEM ([ItemID])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_KX_CheckUpAccount_ITEM_AccountID' AND object_id = OBJECT_ID(N'ZCD34..KX_CheckUpAccount_ITEM'))
CREATE INDEX [IX_KX_CheckUpAccount_ITEM_AccountID] ON ZCD34..KX_CheckUpAccount_ITEM ([AccountID])
GO

IF OBJECT_ID(N'ZCD34..T_UserInfo', N'U') IS NULL
CREATE TABLE ZCD34..T_UserInfo (
    [UserID] nvarchar(100) NULL,
    [UserName] nvarchar(255) NULL,
    [RealName] nvarchar(255) NULL,
    [qq] nvarchar(255) NULL,
    [mobile] nvarchar(255) NULL,
    [email] nvarchar(255) NULL,
    [roleIds] nvarchar(1000) NULL,
    [isOnline] nvarchar(255) NULL,
    [isAdmin] nvarchar(255) NULL,
    [UserStatus] nvarchar(255) NULL,
    [IsGrantedAll] nvarchar(255) NULL,
    [lastLogonTime] nvarchar(255) NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_logon_log', N'U') IS NULL
CREATE TABLE ZCD34..t_logon_log (
    [log_id] nvarchar(100) NULL,
    [user_name] nvarchar(255) NULL,
    [real_name] nvarchar(255) NULL,
    [logon_ip] nvarchar(255) NULL,
    [mac_addr] nvarchar(255) NULL,
    [os_name] nvarchar(255) NULL,
    [os_version] nvarchar(255) NULL,
    [erp_name] nvarchar(255) NULL,
    [erp_version] nvarchar(255) NULL,
    [plugin_name] nvarchar(255) NULL,
    [plugin_version] nvarchar(255) NULL,
    [logon_time] nvarchar(255) NULL,
    [logout_time] nvarchar(255) NULL,
    [IsSelect] int NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_send_aforder', N'U') IS NULL
CREATE TABLE ZCD34..t_send_aforder (
    [aforder_id] nvarchar(100) NULL,
    [aforder_no] nvarchar(255) NULL,
    [aforder_title] nvarchar(255) NULL,
    [company_id] nvarchar(100) NULL,
    [company_name] nvarchar(255) NULL,
    [postscript] nvarchar(max) NULL,
    [client_type] nvarchar(255) NULL,
    [total_status] nvarchar(255) NULL,
    [create_time] datetime NULL,
    [QQ] nvarchar(255) NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_send_aforder_item', N'U') IS NULL
CREATE TABLE ZCD34..t_send_aforder_item (
    [item_id] nvarchar(100) NULL,
    [aforder_id] nvarchar(100) NULL,
    [book_id] nvarchar(100) NULL,
    [ISBN] nvarchar(255) NULL,
    [book_name] nvarchar(255) NULL,
    [temp_book] nvarchar(255) NULL,
    [qml_book_id] nvarchar(100) NULL,
    [local_book_code] nvarchar(255) NULL,
    [publish_name] nvarchar(255) NULL,
    [order_no] nvarchar(255) NULL,
    [author] nvarchar(255) NULL,
    [logistics_no] nvarchar(255) NULL,
    [price] decimal(20, 7) NULL,
    [publish_date] date NULL,
    [inventamount] nvarchar(255) NULL,
    [packgesize] nvarchar(255) NULL,
    [UnPublished] nvarchar(255) NULL
)
GO

IF OBJECT_ID(N'ZCD34..KX_Temp', N'U') IS NULL
CREATE TABLE ZCD34..KX_Temp (
    [TempUniqueID] nvarchar(100) NULL,
    [IsSelect] int NULL,
    [IsTemp] int NULL,
    [Memo] nvarchar(255) NULL,
    [Status] nvarchar(255) NULL,
    [Code] nvarchar(255) NULL,
    [UpState] nvarchar(255) NULL,
    [SelfMatch] nvarchar(255) NULL,
    [CancelMatch] nvarchar(255) NULL,
    [NetClient] nvarchar(255) NULL,
    [NetPublish] nvarchar(255) NULL,
    [NetFactory] nvarchar(255) NULL,
    [TempNum] nvarchar(255) NULL,
    [ExpireTime] nvarchar(255) NULL,
    [IsClient] int NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_px_reject_plan', N'U') IS NULL
CREATE TABLE ZCD34..t_px_reject_plan (
    [lbook_id] nvarchar(100) NOT NULL,
    [reject_deadline] date NULL,
    [memo] nvarchar(200) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_t_px_reject_plan_lbook_id' AND object_id = OBJECT_ID(N'ZCD34..t_px_reject_plan'))
CREATE UNIQUE INDEX [UQ_t_px_reject_plan_lbook_id] ON ZCD34..t_px_reject_plan ([lbook_id])
GO

IF OBJECT_ID(N'ZCD34..t_jh_reject_plan', N'U') IS NULL
CREATE TABLE ZCD34..t_jh_reject_plan (
    [supplier_id] nvarchar(100) NOT NULL,
    [lbook_id] nvarchar(100) NOT NULL,
    [reject_deadline] date NULL,
    [memo] nvarchar(200) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_t_jh_reject_plan_supplier_id_lbook_id' AND object_id = OBJECT_ID(N'ZCD34..t_jh_reject_plan'))
CREATE UNIQUE INDEX [UQ_t_jh_reject_plan_supplier_id_lbook_id] ON ZCD34..t_jh_reject_plan ([supplier_id], [lbook_id])
GO

IF OBJECT_ID(N'ZCD34..kx_send_reject', N'U') IS NULL
CREATE TABLE ZCD34..kx_send_reject (
    [reject_id] nvarchar(100) NOT NULL,
    [reject_no] nvarchar(255) NULL,
    [erp_reject_no] nvarchar(255) NULL,
    [erp_supplier_id] nvarchar(100) NULL,
    [erp_supplier_name] nvarchar(255) NULL,
    [erp_user_name] nvarchar(255) NULL,
    [create_time] datetime NULL,
    [update_time] datetime NULL,
    [total_status] int NULL,
    [book_amount] decimal(20, 7) NULL,
    [total_varieties] decimal(20, 7) NULL,
    [total_sy] decimal(20, 7) NULL,
    [total_my] decimal(20, 7) NULL,
    [memo] nvarchar(200) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_kx_send_reject_reject_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject'))
CREATE UNIQUE INDEX [UQ_kx_send_reject_reject_id] ON ZCD34..kx_send_reject ([reject_id])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_kx_send_reject_create_time' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject'))
CREATE INDEX [IX_kx_send_reject_create_time] ON ZCD34..kx_send_reject ([create_time])
GO

IF OBJECT_ID(N'ZCD34..kx_send_reject_item', N'U') IS NULL
CREATE TABLE ZCD34..kx_send_reject_item (
    [item_id] nvarchar(100) NOT NULL,
    [reject_id] nvarchar(100) NULL,
    [pkg_no] nvarchar(255) NULL,
    [lbook_id] nvarchar(100) NULL,
    [isbn] nvarchar(255) NULL,
    [book_name] nvarchar(255) NULL,
    [publisher] nvarchar(255) NULL,
    [price] decimal(20, 7) NULL,
    [publish_date] date NULL,
    [reject_amount] decimal(20, 7) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_kx_send_reject_item_item_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_item'))
CREATE UNIQUE INDEX [UQ_kx_send_reject_item_item_id] ON ZCD34..kx_send_reject_item ([item_id])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_kx_send_reject_item_reject_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_item'))
CREATE INDEX [IX_kx_send_reject_item_reject_id] ON ZCD34..kx_send_reject_item ([reject_id])
GO

IF OBJECT_ID(N'ZCD34..kx_send_reject_pkg', N'U') IS NULL
CREATE TABLE ZCD34..kx_send_reject_pkg (
    [pkg_id] nvarchar(100) NOT NULL,
    [pkg_no] nvarchar(255) NULL,
    [pkg_type] nvarchar(255) NULL,
    [supplier_id] nvarchar(100) NULL,
    [supplier_name] nvarchar(255) NULL,
    [package_user_id] nvarchar(100) NULL,
    [package_user_name] nvarchar(255) NULL,
    [checker_id] nvarchar(100) NULL,
    [checker_name] nvarchar(255) NULL,
    [memo] nvarchar(255) NULL,
    [reject_id] nvarchar(100) NULL,
    [shiper_id] nvarchar(100) NULL,
    [shiper_name] nvarchar(255) NULL,
    [ship_status] int NULL,
    [ship_datetime] datetime NULL,
    [create_time] datetime NULL,
    [check_time] datetime NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_kx_send_reject_pkg_pkg_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_pkg'))
CREATE UNIQUE INDEX [UQ_kx_send_reject_pkg_pkg_id] ON ZCD34..kx_send_reject_pkg ([pkg_id])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_kx_send_reject_pkg_reject_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_pkg'))
CREATE INDEX [IX_kx_send_reject_pkg_reject_id] ON ZCD34..kx_send_reject_pkg ([reject_id])
GO

IF OBJECT_ID(N'ZCD34..kx_send_reject_pkg_item', N'U') IS NULL
CREATE TABLE ZCD34..kx_send_reject_pkg_item (
    [item_id] nvarchar(100) NOT NULL,
    [pkg_id] nvarchar(100) NULL,
    [lbook_id] nvarchar(100) NULL,
    [isbn] nvarchar(255) NULL,
    [book_name] nvarchar(255) NULL,
    [publisher] nvarchar(255) NULL,
    [price] decimal(20, 7) NULL,
    [publish_date] date NULL,
    [book_amount] decimal(20, 7) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_kx_send_reject_pkg_item_item_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_pkg_item'))
CREATE UNIQUE INDEX [UQ_kx_send_reject_pkg_item_item_id] ON ZCD34..kx_send_reject_pkg_item ([item_id])
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'IX_kx_send_reject_pkg_item_pkg_id' AND object_id = OBJECT_ID(N'ZCD34..kx_send_reject_pkg_item'))
CREATE INDEX [IX_kx_send_reject_pkg_item_pkg_id] ON ZCD34..kx_send_reject_pkg_item ([pkg_id])
GO

IF OBJECT_ID(N'ZCD34..kx_pda_user', N'U') IS NULL
CREATE TABLE ZCD34..kx_pda_user (
    [user_id] nvarchar(100) NOT NULL,
    [user_name] nvarchar(255) NULL,
    [real_user_name] nvarchar(255) NULL,
    [password] nvarchar(32) NULL,
    [erp_user_id] nvarchar(100) NULL,
    [erp_real_user_name] nvarchar(255) NULL,
    [create_time] datetime NULL,
    [user_status] nvarchar(255) NULL
)
GO

IF NOT EXISTS (SELECT 1 FROM ZCD34.sys.indexes WHERE name = N'UQ_kx_pda_user_user_id' AND object_id = OBJECT_ID(N'ZCD34..kx_pda_user'))
CREATE UNIQUE INDEX [UQ_kx_pda_user_user_id] ON ZCD34..kx_pda_user ([user_id])
GO

IF OBJECT_ID(N'ZCD34..KX_HotInfo', N'U') IS NULL
CREATE TABLE ZCD34..KX_HotInfo (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

IF OBJECT_ID(N'ZCD34..T_COMPANY_MAPPING_BAC', N'U') IS NULL
CREATE TABLE ZCD34..T_COMPANY_MAPPING_BAC (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_pkg_num_flag', N'U') IS NULL
CREATE TABLE ZCD34..t_pkg_num_flag (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_pkg_num_flag_book', N'U') IS NULL
CREATE TABLE ZCD34..t_pkg_num_flag_book (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_pkg_num_flag_supplier', N'U') IS NULL
CREATE TABLE ZCD34..t_pkg_num_flag_supplier (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

IF OBJECT_ID(N'ZCD34..t_table_num_flag', N'U') IS NULL
CREATE TABLE ZCD34..t_table_num_flag (
    [ID] int IDENTITY(1, 1) NOT NULL
)
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_ORDER_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_ORDER_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_ALLOT_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_ALLOT_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_REJECT_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_REJECT_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_BOOK_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_BOOK_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_CLIENT_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_CLIENT_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'RECEIVE_PurView_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'RECEIVE_PurView_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_ALLOT_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_ALLOT_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_REJECT_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_REJECT_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_BOOK_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_BOOK_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_BOOK_INVENTORY_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_BOOK_INVENTORY_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'B2C_SEND_BOOK_INVENTORY_HW', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'B2C_SEND_BOOK_INVENTORY_HW')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_BOOK_SaleData', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_BOOK_SaleData')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'Send_Update_Book', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'Send_Update_Book')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'Send_Limit_Book', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'Send_Limit_Book')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'SEND_BOOK_TYPE', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'SEND_BOOK_TYPE')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'Update_Book_ISBN', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'Update_Book_ISBN')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'FACTORY_SYN', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'FACTORY_SYN')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'CLIENT_SYN', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'CLIENT_SYN')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'Receive_Book_Info', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'Receive_Book_Info')
GO

INSERT INTO ZCD34..KX_CONTEXT_PARAM ([Param_Name], [Param_Value], [Flag]) SELECT N'Receive_Company_Message', N'', 0 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_CONTEXT_PARAM WHERE [Param_Name] = N'Receive_Company_Message')
GO

INSERT INTO ZCD34..KX_OtherSet ([SetName], [SetValue], [Flag]) SELECT N'QVSetUp', CONVERT(VARCHAR(19), GETDATE(), 120), 1 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_OtherSet WHERE [SetName] = N'QVSetUp')
GO

INSERT INTO ZCD34..KX_OtherSet ([SetName], [SetValue], [Flag]) SELECT N'UpdateVersion', N'1.0.1', 2 WHERE NOT EXISTS (SELECT 1 FROM ZCD34..KX_OtherSet WHERE [SetName] = N'UpdateVersion')
GO

