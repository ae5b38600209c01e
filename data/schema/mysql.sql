-- Kelmor tables for MariaDB (and MySQL).
-- The server must run with lower_case_table_names=1: statements spell table names in
-- several cases (sendHis, SendHis). Column names never depend on case.
-- Texts are utf8mb4, so every character of a GBK text, and every emoji, is kept; sizes
-- are in characters, so every text that fits the GBK byte size fits. The collation is a
-- case-insensitive, non-binary one: a binary collation makes Qt hand texts over as bytes.
-- Wide text is the same utf8mb4 VARCHAR: NVARCHAR would be utf8mb3, which loses emoji,
-- and the server describes both alike anyway.
-- Kinds as the data layer reads them: INT, SMALLINT UNSIGNED integer; BIGINT 64-bit
-- integer; VARCHAR, CHAR text (and wide text); DATETIME date and time.

CREATE TABLE IF NOT EXISTS content (
    ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    Content VARCHAR(400),
    Port INT,
    IsStop CHAR(4),
    Tel VARCHAR(20)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;

CREATE TABLE IF NOT EXISTS customer (
    CustomerTel VARCHAR(20) NOT NULL PRIMARY KEY,
    CustomerName VARCHAR(20),
    Sex CHAR(2),
    company VARCHAR(50),
    birth DATETIME,
    GroupName VARCHAR(20),
    Addr VARCHAR(50),
    demo VARCHAR(50)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;

CREATE TABLE IF NOT EXISTS send (
    ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    ReceMobile VARCHAR(20),
    SendMobile VARCHAR(20),
    Content VARCHAR(400),
    SendTime DATETIME,
    SendCount SMALLINT UNSIGNED DEFAULT 0,
    KEY send_SendCount (SendCount)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;

CREATE TABLE IF NOT EXISTS sendHis (
    ID BIGINT,
    ReceMobile VARCHAR(20),
    SendMobile VARCHAR(20),
    Content VARCHAR(400),
    SendTime DATETIME,
    SendCount SMALLINT UNSIGNED DEFAULT 0,
    KEY sendHis_ID (ID),
    KEY sendHis_SendTime (SendTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;

CREATE TABLE IF NOT EXISTS sendFailed (
    ID BIGINT,
    ReceMobile VARCHAR(20),
    SendMobile VARCHAR(20),
    Content VARCHAR(400),
    SendTime DATETIME,
    SendCount SMALLINT UNSIGNED DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;

CREATE TABLE IF NOT EXISTS Rece (
    ID BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    ReceMobile VARCHAR(20),
    SendMobile VARCHAR(20),
    Content VARCHAR(400),
    SendTime DATETIME,
    KEY Rece_SendTime (SendTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_520_ci;
