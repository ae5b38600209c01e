/*
 * Lists, for each table, the column names and the field kinds that the list queries declare. Every
 * call builds a fresh list in column order.
 */
#include "TableFields.h"

namespace TableFields {

QList<FieldDef> content()
{
    return {{QStringLiteral("ID"), FieldKind::Integer},
            {QStringLiteral("Content"), FieldKind::Text},
            {QStringLiteral("Port"), FieldKind::Integer},
            {QStringLiteral("IsStop"), FieldKind::Text},
            {QStringLiteral("Tel"), FieldKind::Text}};
}

QList<FieldDef> customer()
{
    // Addr and demo are this table's wide-text columns, and birth is its only DateTime column;
    // every other column is Text.
    return {{QStringLiteral("CustomerTel"), FieldKind::Text},
            {QStringLiteral("CustomerName"), FieldKind::Text},
            {QStringLiteral("Sex"), FieldKind::Text},
            {QStringLiteral("company"), FieldKind::Text},
            {QStringLiteral("birth"), FieldKind::DateTime},
            {QStringLiteral("GroupName"), FieldKind::Text},
            {QStringLiteral("Addr"), FieldKind::WideText},
            {QStringLiteral("demo"), FieldKind::WideText}};
}

QList<FieldDef> sendHis()
{
    // ID is Int64 here but Integer in content. SendCount is the column the sender's batch filters
    // on, taking rows where it is 0.
    return {{QStringLiteral("ID"), FieldKind::Int64},
            {QStringLiteral("ReceMobile"), FieldKind::Text},
            {QStringLiteral("SendMobile"), FieldKind::Text},
            {QStringLiteral("Content"), FieldKind::Text},
            {QStringLiteral("SendTime"), FieldKind::DateTime},
            {QStringLiteral("SendCount"), FieldKind::Integer}};
}

QList<FieldDef> rece()
{
    // Rece has the same first five columns as sendHis, with no SendCount.
    return {{QStringLiteral("ID"), FieldKind::Int64},
            {QStringLiteral("ReceMobile"), FieldKind::Text},
            {QStringLiteral("SendMobile"), FieldKind::Text},
            {QStringLiteral("Content"), FieldKind::Text},
            {QStringLiteral("SendTime"), FieldKind::DateTime}};
}

} // namespace TableFields
