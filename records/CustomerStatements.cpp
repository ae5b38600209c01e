#include "CustomerStatements.h"

#include "Connection.h"
#include "DateTimeText.h"
#include "Query.h"

namespace {

const QString Male = QStringLiteral("男");
constexpr int GroupCount = 11;

// A statement text for each dialect, made once: a send or an import runs it for every row.
class DialectStatement
{
public:
    explicit DialectStatement(const QString &pattern)
        : m_limitClause(pattern.arg(Dialect::currentTimeFunction(DatabaseType::LimitClause)))
        , m_topClause(pattern.arg(Dialect::currentTimeFunction(DatabaseType::TopClause)))
    {
    }
    const QString &operator()(DatabaseType type) const
    {
        return type == DatabaseType::LimitClause ? m_limitClause : m_topClause;
    }

private:
    QString m_limitClause;
    QString m_topClause;
};

void bindCustomer(Query &command, const CustomerValues &values)
{
    command.setParameter(QStringLiteral("tel"), values.tel);
    command.setParameter(QStringLiteral("name"), values.name);
    command.setParameter(QStringLiteral("sex"), values.sex);
    command.setParameter(QStringLiteral("company"), values.company);
    command.setParameter(QStringLiteral("birth"), values.birth.toString(DateTimeText::DateFormat));
    command.setParameter(QStringLiteral("groupName"), QString::number(values.groupPosition));
    command.setParameter(QStringLiteral("addr"), values.addr);
    command.setParameter(QStringLiteral("demo"), values.demo);
}

} // namespace

namespace CustomerStatements {

QString list()
{
    return QStringLiteral("select * from customer");
}

void insertCustomer(Query &command, const CustomerValues &values)
{
    command.setSql(QStringLiteral("insert into customer (CustomerTel, CustomerName, Sex, company, birth, GroupName, "
                                  "Addr, demo) values (:tel, :name, :sex, :company, :birth, :groupName, :addr, :demo)"));
    bindCustomer(command, values);
    command.execSql();
}

void updateCustomer(Query &command, const QString &key, const CustomerValues &values)
{
    command.setSql(QStringLiteral("update customer set CustomerTel = :tel, CustomerName = :name, Sex = :sex, "
                                  "company = :company, birth = :birth, GroupName = :groupName, Addr = :addr, "
                                  "demo = :demo where CustomerTel = :key"));
    bindCustomer(command, values);
    command.setParameter(QStringLiteral("key"), key);
    command.execSql();
}

void deleteCustomer(Query &command, const QString &key)
{
    command.execSql(QStringLiteral("delete from customer where CustomerTel = ?"), {key});
}

QList<Channel> readEnabledChannels(Query &command)
{
    command.setSql(QStringLiteral("select * from content where isstop='启用'"));
    command.open();
    QList<Channel> channels;
    for (; !command.eof(); command.next())
        channels.append({command.field(QStringLiteral("Content")).asString(), command.field(QStringLiteral("Tel")).asString()});
    command.close();
    return channels;
}

void queueMessage(Query &command, DatabaseType type, const QString &number, const Channel &channel)
{
    static const DialectStatement insert(QStringLiteral(
        "insert into send (ReceMobile, SendMobile, Content, SendTime, SendCount) values (?, ?, ?, %1, 0)"));
    // Set again for every message, but prepared once: the text stays the same.
    command.execSql(insert(type), {number, channel.sendingNumber, channel.text});
}

bool importNumber(Query &command, DatabaseType type, const QString &number)
{
    // Never sent: a long enough value would not even reach a server (MariaDB drops the
    // connection of a statement over its packet size).
    if (number.size() > TelLength)
        return false;
    // SQLite passes over a number it holds already, which costs less than a refusal the
    // driver must word as an error (re-importing a list is common). The servers refuse it:
    // MariaDB's IGNORE would also let an ill-fitting value through.
    if (command.connection().engine() == ConnectionString::Engine::SQLite) {
        static const DialectStatement ignoringInsert(
            QStringLiteral("insert or ignore into customer (CustomerTel, birth, GroupName) values (?, %1, '0')"));
        return command.execSql(ignoringInsert(type), {number}) > 0;
    }
    static const DialectStatement insert(
        QStringLiteral("insert into customer (CustomerTel, birth, GroupName) values (?, %1, '0')"));
    return command.execSqlUnlessDuplicate(insert(type), {number});
}

} // namespace CustomerStatements

int groupPosition(const QString &groupName)
{
    bool isNumber = false;
    const int group = groupName.toInt(&isNumber, 10);
    return isNumber && group >= 0 && group < GroupCount ? group : -1;
}

int sexPosition(const QString &sex)
{
    return sex == Male ? 0 : 1;
}
