-- A demo external database of card transactions: one new record, which the import
-- turns into a notification.
CREATE TABLE SfData (xm VARCHAR(20), dh VARCHAR(20), kh VARCHAR(30), je DOUBLE, lb INT, rq VARCHAR(20),
                     sj BIGINT, js INT);
INSERT INTO SfData VALUES ('张三', '13912345678', '6222000011112222', 10050, 0, strftime('%Y%m%d', 'now', 'localtime'), 1, 0);
