-- Demo data for the embedded default: one enabled sending channel on COM1, a few
-- customers and three queued messages. Loaded once by scripts/run into a new sms.db.
INSERT INTO content (Content, Port, IsStop, Tel) VALUES ('欢迎使用Kelmor短信平台，回复本短信即可联系我们。', 1, '启用', '13800000000');
INSERT INTO content (Content, Port, IsStop, Tel) VALUES ('A channel that is switched off.', 2, '禁用', '13800000001');

INSERT INTO customer (CustomerTel, CustomerName, Sex, company, birth, GroupName, Addr, demo)
    VALUES ('13912345678', '张三', '男', 'Kelmor', '1980-05-03 00:00:00', '1', '北京市海淀区', 'demo');
INSERT INTO customer (CustomerTel, CustomerName, Sex, company, birth, GroupName, Addr, demo)
    VALUES ('13698765432', '李四', '女', 'Kelmor', '1985-11-20 00:00:00', '2', '上海市浦东新区', 'demo');

INSERT INTO send (ReceMobile, SendMobile, Content, SendTime, SendCount)
    VALUES ('13912345678', '13800000000', 'Hello from Kelmor!', datetime('now', 'localtime'), 0);
INSERT INTO send (ReceMobile, SendMobile, Content, SendTime, SendCount)
    VALUES ('13698765432', '13800000000', '李四您好，明天上午九点开会，请准时参加。', datetime('now', 'localtime'), 0);
INSERT INTO send (ReceMobile, SendMobile, Content, SendTime, SendCount)
    VALUES ('13912345678', '13800000000',
            '张三您好：这是一条长短信，超过七十个汉字时会被分成几条发送，到达手机后再拼成一条完整的短信。'
            || '短信猫按顺序发送每一部分，对方收到的仍然是一条消息。感谢您使用Kelmor短信平台，祝您工作顺利，生活愉快！',
            datetime('now', 'localtime'), 0);
