#pragma once

#include "ChannelDeal.h"
#include "Dialect.h"

#include <QDate>
#include <QList>
#include <QString>

class Query;

// A customer as the customer window's controls hold it, in the table's column order.
struct CustomerValues
{
    QString tel;
    QString name;
    QString sex;             // the text of the picked item: "男" or "女"
    QString company;
    QDate birth;             // stored as "yyyy-MM-dd": the day alone
    int groupPosition = 0;   // the picked item of the group list, -1 when none is picked
    QString addr;
    QString demo;
};

// What the customer window, its send and its import run. Each function runs one statement
// on the command query it is given; every value travels as a parameter, texts unchanged.
// Failures are the data layer's DatabaseError.
namespace CustomerStatements {

// The list's default statement, also the filter box's first text.
QString list();

void insertCustomer(Query &command, const CustomerValues &values);
// Rewrites every column, the number too, of the rows whose number is `key`.
void updateCustomer(Query &command, const QString &key, const CustomerValues &values);
void deleteCustomer(Query &command, const QString &key);

// The enabled sending channels in the order the database returns them; `command` is left closed.
QList<Channel> readEnabledChannels(Query &command);
// One message for `number` through `channel`, waiting to be sent, queued at the database's time.
void queueMessage(Query &command, DatabaseType type, const QString &number, const Channel &channel);
// The characters CustomerTel holds.
constexpr int TelLength = 20;

// A customer with nothing but a number, the database's time as its birth and group 0.
// False when the number is refused: longer than TelLength (never sent to the database) or
// stored already. Any other failure (a lost connection above all) throws DatabaseError.
bool importNumber(Query &command, DatabaseType type, const QString &number);

} // namespace CustomerStatements

// The group list's item for a stored GroupName: "0" to "10" pick the item of the same
// number; a number outside 0 to 10, or a text that is no whole number, picks none (-1).
int groupPosition(const QString &groupName);
// The sex list's item: the first ("男") for exactly "男", the second ("女") for anything else.
int sexPosition(const QString &sex);
