#pragma once

#include "Field.h"

#include <QList>

// The declared fields of the lists over the tables, in table order, with the kinds the
// schemas give the columns. A list query declares the fields it shows.
namespace TableFields {

QList<FieldDef> content();
QList<FieldDef> customer();
QList<FieldDef> sendHis();   // also the layout of send and sendFailed
QList<FieldDef> rece();

} // namespace TableFields
