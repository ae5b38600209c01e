#pragma once

#include "Connection.h"
#include "DatabaseError.h"

#include <QString>
#include <optional>

// Runs `steps` in one transaction on `connection`: all of them stand, or none does.
// A transaction that cannot begin (the database cannot be reached, or one already runs)
// throws DatabaseError. A step or commit the database refuses is rolled back, and its
// text returned, so that a caller can pass over the one record that was refused.
template<typename Steps>
std::optional<QString> runRefusable(Connection &connection, Steps steps)
{
    connection.beginTransaction();
    try {
        steps();
        connection.commit();
        return std::nullopt;
    } catch (const DatabaseError &refusal) {
        // Left running, the transaction would swallow every later statement of the
        // connection. A failing rollback must not hide the refusal.
        try {
            connection.rollback();
        } catch (const DatabaseError &) {
        }
        return refusal.text();
    }
}

// As runRefusable(), but a refusal throws too.
template<typename Steps>
void runInTransaction(Connection &connection, Steps steps)
{
    if (const std::optional<QString> refusal = runRefusable(connection, steps))
        throw DatabaseError(*refusal);
}
