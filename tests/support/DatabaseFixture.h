#pragma once

#include "Connection.h"
#include "TestDatabase.h"

// A fresh test database and a connection of the data layer on it.
struct DatabaseFixture
{
    explicit DatabaseFixture(TestDatabase::Engine engine, const QString &directory = {})
        : db(engine, directory)
    {
        connection.setConnectionString(db.connectionString());
    }

    TestDatabase db;
    Connection connection;
};
