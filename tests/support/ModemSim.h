#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs build/bin/modem-sim as a child process in a temporary folder of its own (pty link,
// inbox, sent log) for tests that drive libsms against a simulated modem.
//
//   ModemSim sim;
//   QVERIFY2(sim.start(), qPrintable(sim.errorString()));
//   ModemSim::useModemIni(ModemSim::writeModemIni(dir, {{1, sim.device()}}));
//   // or simply: sim.useAs(1);
class ModemSim
{
public:
    struct Options
    {
        QString manufacturer = QStringLiteral("WAVECOM MODEM");
        QString model = QStringLiteral("MULTIBAND  900E  1800");
        QStringList refuse;    // numbers whose sends the network refuses
        int silentAfter = -1;  // commands answered before falling silent; -1: never
        QStringList extraArguments;
    };

    // One line of the sent log.
    struct Sent
    {
        QString number;
        QString text;
        int parts = 0;
        QString coding; // "gsm7", "ucs2" or "8bit"
        QString smsc;
        QStringList pdus; // each part's PDU in hex, as the simulator received it
    };

    ModemSim() = default;
    ~ModemSim();
    ModemSim(const ModemSim &) = delete;
    ModemSim &operator=(const ModemSim &) = delete;

    // Starts the simulator and waits until its pty link exists. False with errorString().
    bool start();
    bool start(const Options &options);
    void stop();
    QString errorString() const { return m_error; }

    QString device() const;  // the pty link, to put into modem.ini
    QString folder() const { return m_dir.path(); }

    // [Bounds] keys and their values as written, e.g. {"SendPart", "1"}.
    using Bounds = QMap<QString, QString>;

    // Writes modem.ini mapping COM port numbers to devices into `folder`, with the bounds
    // given; returns its path.
    static QString writeModemIni(const QString &folder, const QMap<int, QString> &ports, const Bounds &bounds = {});
    // Points libsms at a modem.ini through KELMOR_MODEM_INI.
    static void useModemIni(const QString &path);
    // Maps COM `port` to this simulator alone, through a modem.ini in its folder.
    void useAs(int port, const Bounds &bounds = {});
    // How many file descriptors of this process are open on the simulator's device.
    int handlesOpenOnDevice() const;

    // Places a message in the inbox; the simulator stores it at the next AT command.
    void deliver(const QString &sender, const QDateTime &time, const QString &text);
    // Places SMS-DELIVER PDUs (hex, SMSC prefix first) that the simulator stores as they are.
    void deliverPdus(const QStringList &pdus);
    int inboxCount() const;

    QList<Sent> sent() const;

    // SIGUSR1 / SIGUSR2: stop answering, answer again.
    void fallSilent();
    void answerAgain();

    static QString programPath();

private:
    void signal(int number);
    void writeInboxFile(const QString &suffix, const QByteArray &content);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    int m_delivered = 0;
};
