#pragma once

#include <QString>

// The simulator's end of a pseudo-terminal. The simulator keeps the slave side open
// as well, so that a client closing and reopening the device never leaves the master
// reading end-of-file.
class Pty
{
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    // Opens the pair and publishes the slave's path as `link`. False with `error` set.
    bool open(const QString &link, QString &error);
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_link;
};
