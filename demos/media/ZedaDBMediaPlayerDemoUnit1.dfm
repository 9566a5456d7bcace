object Form1: TForm1
  Left = 282
  Top = 104
  BorderStyle = bsDialog
  Caption = 'DBMediaPlayer Demo'
  ClientHeight = 403
  ClientWidth = 558
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object DBGrid1: TDBGrid
    Left = 8
    Top = 8
    Width = 209
    Height = 385
    DataSource = DataSource1
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object ZedaDBMediaPlayerPanel1: TZedaDBMediaPlayerPanel
    Left = 224
    Top = 8
    Width = 329
    Height = 385
    BevelInner = bvLowered
    BevelWidth = 1
    TabOrder = 1
    AutoDisplay = True
    AutoPost = True
    DataField = 'Media'
    DataSource = DataSource1
    ReadOnly = False
    Src = 'C:\TEMP\103968598_clock.avi'
  end
  object ZedaDatabase1: TZedaDatabase
    Left = 8
    Top = 8
    ComponentVersion = '7.00'
    Exclusive = False
    DatabaseLanguage = 'Bulgarian or Russian'
    DatabaseType = 'Access'
    Database = 'C:\Zeda\Demos\Media.mdb'
    ReadOnly = False
    LoginPrompt = False
    UserName = 'Admin'
    SystemDatabase = 'system.mdb'
    SaveUserName = True
    SmartOpen = True
    EngineType = 2
    PrivateEngine = False
    TrackTransactions = True
    UsesDynaDao = True
    Version = '3.5'
    VersionDetails = '3.51'
    VersionInfo = '(In Access''97 mode)'
    Workspace = 'DaoWorkspace'
    DefaultCursorDriver = -1
    QueryTimeout = 60
    MdbVersionAutoDetect = False
    Connected = True
  end
  object ZedaTable1: TZedaTable
    Left = 40
    Top = 8
    ComponentVersion = '7.00'
    CacheBlobs = False
    CacheMemos = False
    CacheLookups = False
    Database = ZedaDatabase1
    TableName = 'Table1'
    QueryDefODBCMaxRecords = 0
    TableType = 2
    LockType = 3
    OpenOptions = []
    IndexFieldCount = 0
    ReadOnly = False
    LockEdits = False
    MasterAutoActivate = True
    DatabaseAutoActivate = False
    UseBrackets = True
    UseCaptions = False
    UseDaoProperties = True
    UseGetRecNo = True
    UseRecordCount = True
    WarnOnBadDatabase = False
    Filtered = False
    ProcessMessages = False
    Active = True
  end
  object DataSource1: TDataSource
    Left = 72
    Top = 8
    DataSet = ZedaTable1
  end
end
