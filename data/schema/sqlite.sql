-- Kelmor tables for SQLite.
-- SQLite matches table and column names without regard to case. The declared type texts
-- are what the data layer reads to tell a column's kind (sqlite3_column_decltype):
--   INTEGER (the assigned row id)  integer or 64-bit integer
--   INT, SMALLINT UNSIGNED         integer
--   BIGINT                         64-bit integer
--   VARCHAR(n), CHAR(n)            text
--   NVARCHAR(n)                    wide text
--   DATETIME                       date and time, stored as 'YYYY-MM-DD HH:MM:SS'
-- SQLite does not enforce declared types or sizes; the CHECKs refuse what the server
-- would refuse: a value of another kind, a text longer than its column, a bad date.
-- Sizes are in characters: every text that fits the GBK byte size fits.
-- No object here calls now()/getdate(): the program registers them, other tools do not.

CREATE TABLE IF NOT EXISTS content (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Content VARCHAR(400) CHECK (length(Content) <= 400),
    Port INT CHECK (typeof(Port) IN ('integer', 'null')),
    IsStop CHAR(4) CHECK (length(IsStop) <= 4),
    Tel VARCHAR(20) CHECK (length(Tel) <= 20)
);

CREATE TABLE IF NOT EXISTS customer (
    CustomerTel VARCHAR(20) NOT NULL PRIMARY KEY CHECK (length(CustomerTel) <= 20),
    CustomerName VARCHAR(20) CHECK (length(CustomerName) <= 20),
    Sex CHAR(2) CHECK (length(Sex) <= 2),
    company VARCHAR(50) CHECK (length(company) <= 50),
    birth DATETIME CHECK (birth IS NULL OR datetime(birth) IS NOT NULL),
    GroupName VARCHAR(20) CHECK (length(GroupName) <= 20),
    Addr NVARCHAR(50) CHECK (length(Addr) <= 50),
    demo NVARCHAR(50) CHECK (length(demo) <= 50)
);

CREATE TABLE IF NOT EXISTS send (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceMobile VARCHAR(20) CHECK (length(ReceMobile) <= 20),
    SendMobile VARCHAR(20) CHECK (length(SendMobile) <= 20),
    Content VARCHAR(400) CHECK (length(Content) <= 400),
    SendTime DATETIME CHECK (SendTime IS NULL OR datetime(SendTime) IS NOT NULL),
    SendCount SMALLINT UNSIGNED DEFAULT 0
        CHECK (SendCount IS NULL OR (typeof(SendCount) = 'integer' AND SendCount BETWEEN 0 AND 65535))
);
CREATE INDEX IF NOT EXISTS send_SendCount ON send (SendCount);

CREATE TABLE IF NOT EXISTS sendHis (
    ID BIGINT CHECK (typeof(ID) IN ('integer', 'null')),
    ReceMobile VARCHAR(20) CHECK (length(ReceMobile) <= 20),
    SendMobile VARCHAR(20) CHECK (length(SendMobile) <= 20),
    Content VARCHAR(400) CHECK (length(Content) <= 400),
    SendTime DATETIME CHECK (SendTime IS NULL OR datetime(SendTime) IS NOT NULL),
    SendCount SMALLINT UNSIGNED DEFAULT 0
        CHECK (SendCount IS NULL OR (typeof(SendCount) = 'integer' AND SendCount BETWEEN 0 AND 65535))
);
CREATE INDEX IF NOT EXISTS sendHis_ID ON sendHis (ID);
CREATE INDEX IF NOT EXISTS sendHis_SendTime ON sendHis (SendTime);

CREATE TABLE IF NOT EXISTS sendFailed (
    ID BIGINT CHECK (typeof(ID) IN ('integer', 'null')),
    ReceMobile VARCHAR(20) CHECK (length(ReceMobile) <= 20),
    SendMobile VARCHAR(20) CHECK (length(SendMobile) <= 20),
    Content VARCHAR(400) CHECK (length(Content) <= 400),
    SendTime DATETIME CHECK (SendTime IS NULL OR datetime(SendTime) IS NOT NULL),
    SendCount SMALLINT UNSIGNED DEFAULT 0
        CHECK (SendCount IS NULL OR (typeof(SendCount) = 'integer' AND SendCount BETWEEN 0 AND 65535))
);

CREATE TABLE IF NOT EXISTS Rece (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ReceMobile VARCHAR(20) CHECK (length(ReceMobile) <= 20),
    SendMobile VARCHAR(20) CHECK (length(SendMobile) <= 20),
    Content VARCHAR(400) CHECK (length(Content) <= 400),
    SendTime DATETIME CHECK (SendTime IS NULL OR datetime(SendTime) IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS Rece_SendTime ON Rece (SendTime);
