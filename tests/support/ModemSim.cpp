/*
 * Runs the modem simulator as a child process inside a temporary folder that holds its pty link,
 * an inbox directory and a JSON-lines sent log. start() builds the command line from Options and
 * waits until the link appears. deliver() and deliverPdus() drop numbered files into the inbox,
 * sent() parses the log, and the signal helpers make the simulator go silent or answer again.
 * writeModemIni() and useModemIni() point the library at the link through an environment variable.
 */
#include "ModemSim.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>

#ifndef KELMOR_MODEM_SIM_PATH
#error "KELMOR_MODEM_SIM_PATH must name the modem-sim executable"
#endif

QString ModemSim::programPath()
{
    return QStringLiteral(KELMOR_MODEM_SIM_PATH);
}

ModemSim::~ModemSim()
{
    stop();
}

bool ModemSim::start()
{
    return start(Options());
}

bool ModemSim::start(const Options &options)
{
    // Without a temporary folder there is no path for the link, the inbox or the log.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    // The inbox directory is made here, before the simulator is given its path.
    QDir(m_dir.path()).mkpath(QStringLiteral("inbox"));
    QStringList arguments{QStringLiteral("--link"), device(),
                          QStringLiteral("--inbox"), m_dir.filePath(QStringLiteral("inbox")),
                          QStringLiteral("--sent-log"), m_dir.filePath(QStringLiteral("sent.jsonl")),
                          QStringLiteral("--manufacturer"), options.manufacturer,
                          QStringLiteral("--model"), options.model,
                          QStringLiteral("--exit-with-parent")};
    for (const QString &number : options.refuse)
        arguments << QStringLiteral("--refuse") << number;
    // The default of -1 leaves the option out, so the simulator never falls silent on its own.
    if (options.silentAfter >= 0)
        arguments << QStringLiteral("--silent-after") << QString::number(options.silentAfter);
    arguments << options.extraArguments;

    // The simulator's stderr goes to the test's own, so its diagnostics appear in the test output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(programPath(), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("modem-sim did not start: ") + m_process.errorString();
        return false;
    }
    // Waits up to 5 seconds for the pty link, stopping early if the process exits, so a simulator
    // that crashes fails fast instead of timing out.
    const bool ready = QTest::qWaitFor([this] {
        return QFileInfo::exists(device()) || m_process.state() != QProcess::Running;
    }, 5000);
    // The state is checked again because the wait also ends when the process exits, which would
    // leave no simulator behind an existing link.
    if (!ready || m_process.state() != QProcess::Running) {
        m_error = QStringLiteral("modem-sim did not publish %1").arg(device());
        return false;
    }
    return true;
}

void ModemSim::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A process still alive 3 seconds after terminate() is killed.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString ModemSim::device() const
{
    return m_dir.filePath(QStringLiteral("modem.tty"));
}

QString ModemSim::writeModemIni(const QString &folder, const QMap<int, QString> &ports, const Bounds &bounds)
{
    QByteArray content = "[Ports]\n";
    // Each port becomes a line such as COM3=<device path>, in ascending port order because QMap
    // keeps its keys sorted.
    for (auto it = ports.begin(); it != ports.end(); ++it)
        content += "COM" + QByteArray::number(it.key()) + '=' + QFile::encodeName(it.value()) + '\n';
    content += "[Bounds]\n";
    for (auto it = bounds.begin(); it != bounds.end(); ++it)
        content += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    const QString path = QDir(folder).filePath(QStringLiteral("modem.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

void ModemSim::useModemIni(const QString &path)
{
    qputenv("KELMOR_MODEM_INI", QFile::encodeName(path));
}

void ModemSim::useAs(int port, const Bounds &bounds)
{
    useModemIni(writeModemIni(folder(), {{port, device()}}, bounds));
}

int ModemSim::handlesOpenOnDevice() const
{
    // Counts the entries in /proc/self/fd whose link resolves to the canonical pty. An
    // unresolvable device gives an empty path, which matches nothing, so the count is 0.
    const QString terminal = QFileInfo(device()).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!terminal.isEmpty() && QFile::symLinkTarget(descriptors.filePath(name)) == terminal)
            ++count;
    }
    return count;
}

void ModemSim::deliver(const QString &sender, const QDateTime &time, const QString &text)
{
    // The file holds the sender, then the time as yyyy-MM-dd HH:mm:ss, then the text, each on its
    // own line.
    writeInboxFile({}, sender.toUtf8() + '\n' + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + '\n'
                           + text.toUtf8());
}

void ModemSim::deliverPdus(const QStringList &pdus)
{
    writeInboxFile(QStringLiteral(".pdu"), pdus.join(QLatin1Char('\n')).toLatin1() + '\n');
}

// Written under a hidden name and renamed, so the simulator never reads half a file;
// numbered so that messages arrive in the order given.
void ModemSim::writeInboxFile(const QString &suffix, const QByteArray &content)
{
    // The counter is zero-padded to six digits, so the third message becomes 000003 and name order
    // matches delivery order.
    const QString name = QStringLiteral("%1").arg(++m_delivered, 6, 10, QLatin1Char('0')) + suffix;
    const QDir inbox(m_dir.filePath(QStringLiteral("inbox")));
    QFile file(inbox.filePath(QLatin1Char('.') + name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(content);
    file.close();
    file.rename(inbox.filePath(name));
}

int ModemSim::inboxCount() const
{
    return int(QDir(m_dir.filePath(QStringLiteral("inbox"))).entryList(QDir::Files).size());
}

QList<ModemSim::Sent> ModemSim::sent() const
{
    QList<Sent> entries;
    QFile file(m_dir.filePath(QStringLiteral("sent.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // Each line is one JSON object; a line that does not parse yields an empty object, and so
        // an entry of empty fields with zero parts.
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        QStringList pdus;
        for (const QJsonValue &pdu : o.value(QStringLiteral("pdus")).toArray())
            pdus.append(pdu.toString());
        entries.append({o.value(QStringLiteral("number")).toString(), o.value(QStringLiteral("text")).toString(),
                        o.value(QStringLiteral("parts")).toInt(), o.value(QStringLiteral("coding")).toString(),
                        o.value(QStringLiteral("smsc")).toString(), pdus});
    }
    return entries;
}

void ModemSim::fallSilent()
{
    signal(SIGUSR1);
}

void ModemSim::answerAgain()
{
    signal(SIGUSR2);
}

void ModemSim::signal(int number)
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), number);
}
