// modem-sim: a PDU-mode GSM modem on a pseudo-terminal, for tests and the demo.

#include "AtEngine.h"
#include "Pty.h"
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Set only by the signal handler; serve() and writeAll() check it, so it ends serving and any
// write in progress.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_silence = 0; // 1: fall silent, 2: answer again

// SIGUSR1 and SIGUSR2 only set a request that serve() applies between polls; every other signal
// routed here (SIGTERM, SIGINT, SIGHUP) stops the simulator.
void onSignal(int signal)
{
    if (signal == SIGUSR1)
        g_silence = 1;
    else if (signal == SIGUSR2)
        g_silence = 2;
    else
        g_stop = 1;
}

const char *const description = R"(A GSM modem simulator on a pseudo-terminal.

It answers the AT commands of a PDU-mode GSM modem (echo on): AT, ATE0/ATE1,
AT+CFUN=1, AT+CGMI/CGMM/CGMR/CGSN/CIMI, AT+CSCA?, AT+CMGF=0, AT+CPMS,
AT+CMGS with its "> " prompt, AT+CMGL, AT+CMGR, AT+CMGD; "+CMS ERROR: n" where a
modem gives one (321 empty slot, 500 refused send, 304 bad PDU).

Sent messages: every message sent is appended to the --sent-log file as one JSON
line {"number","text","parts","coding","smsc","pdus"} once all its parts have
arrived; "pdus" holds each part's PDU in hex as it came.

Received messages: every file in the --inbox folder is one message, UTF-8:
  line 1: the sender's number
  line 2: the time, yyyy-MM-dd HH:mm:ss (empty line: now)
  rest:   the text (one final line break is dropped)
It is stored on the SIM at the next AT command, split into concatenated parts when
long, and the file is removed. Write a file under a name beginning with "." and
rename it when complete. A file named <name>.pdu holds instead SMS-DELIVER PDUs in
hex with their SMSC prefix, one a line, stored on the SIM as they are, unchecked.
A file that does not read is renamed to <name>.bad.

Signals: SIGUSR1 makes the modem fall silent (it reads and answers nothing),
SIGUSR2 makes it answer again; SIGTERM or SIGINT end it and remove the link.

Example:
  modem-sim --link /tmp/modem0 --inbox /tmp/inbox --sent-log /tmp/sent.jsonl &
  printf '[Ports]\nCOM1=/tmp/modem0\n' > modem.ini)";

bool parseOptions(const QCoreApplication &app, SimOptions &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Publish the pseudo-terminal as this symlink (required)."), QStringLiteral("path"));
    // Options with a default fall back to the SimOptions value, so the answers stay as set there
    // unless given on the command line.
    const QCommandLineOption manufacturer(QStringLiteral("manufacturer"), QStringLiteral("Answer to AT+CGMI."), QStringLiteral("text"), options.manufacturer);
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Answer to AT+CGMM."), QStringLiteral("text"), options.model);
    const QCommandLineOption smsc(QStringLiteral("smsc"), QStringLiteral("SMS centre number answered to AT+CSCA?."), QStringLiteral("number"), options.smsc);
    const QCommandLineOption sentLog(QStringLiteral("sent-log"), QStringLiteral("Append sent messages to this JSON-lines file."), QStringLiteral("file"));
    const QCommandLineOption inbox(QStringLiteral("inbox"), QStringLiteral("Deliver the messages placed in this folder."), QStringLiteral("folder"));
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("Refuse sends to this number (repeatable)."), QStringLiteral("number"));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"), QStringLiteral("Fall silent after answering this many commands."), QStringLiteral("n"));
    const QCommandLineOption capacity(QStringLiteral("capacity"), QStringLiteral("SIM message slots (default 30)."), QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every command on standard error."));
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"), QStringLiteral("End when the process that started it ends."));
    parser.addOptions({link, manufacturer, model, smsc, sentLog, inbox, refuse, silentAfter, capacity, verbose, exitWithParent});
    parser.process(app);

    options.link = parser.value(link);
    options.manufacturer = parser.value(manufacturer);
    options.model = parser.value(model);
    options.smsc = parser.value(smsc);
    options.sentLog = parser.value(sentLog);
    options.inbox = parser.value(inbox);
    for (const QString &number : parser.values(refuse))
        options.refused.insert(number);
    options.verbose = parser.isSet(verbose);
    options.exitWithParent = parser.isSet(exitWithParent);
    bool countOk = true;
    bool capacityOk = true;
    // toInt reports text that is not a whole number through the flags. A missing --silent-after
    // means never, and --capacity falls back to "30".
    options.silentAfter = parser.isSet(silentAfter) ? parser.value(silentAfter).toInt(&countOk) : -1;
    options.capacity = parser.value(capacity).toInt(&capacityOk);
    // A missing link, bad numbers, a count below -1 or a capacity below 1 all fail, and main then
    // exits with 2.
    if (options.link.isEmpty() || !countOk || !capacityOk || options.silentAfter < -1 || options.capacity < 1) {
        std::fprintf(stderr, "modem-sim: --link is required; --silent-after and --capacity take whole numbers\n");
        return false;
    }
    return true;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    // Loops because a write to the nonblocking master can take only part of the bytes. EAGAIN,
    // EINTR or a zero count waits up to 100 ms for room and tries again; any other error drops the
    // rest; a stop request abandons the write.
    while (done < bytes.size() && !g_stop) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
        }
    }
}

void serve(const Pty &pty, AtEngine &engine)
{
    char buffer[4096];
    while (!g_stop) {
        // Silence requests are applied here, outside the handler: 1 silences and 2 resumes.
        // Clearing the flag makes each request act once.
        if (g_silence) {
            engine.setSilent(g_silence == 1);
            g_silence = 0;
        }
        pollfd in{pty.masterFd(), POLLIN, 0};
        // The 200 ms timeout bounds how long a stop or silence request waits when no bytes arrive;
        // a signal that interrupts poll() also lands here.
        if (::poll(&in, 1, 200) <= 0)
            continue;
        const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
        // A failed or empty read is ignored, and the loop polls again.
        if (n > 0)
            engine.feed(QByteArray(buffer, n));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("modem-sim"));
    SimOptions options;
    if (!parseOptions(app, options))
        return 2;

    // Flags and mask are zeroed, so there is no SA_RESTART, and a signal cuts a blocked call short
    // so the loops see the flags soon.
    struct sigaction action{};
    action.sa_handler = onSignal;
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
        sigaction(signal, &action, nullptr);
    // The parent-death signal is SIGTERM, handled like any stop. A parent id of 1 after the call
    // is taken to mean the parent ended before it, and the simulator exits with 1.
    if (options.exitWithParent && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() == 1))
        return 1;

    Pty pty;
    QString error;
    // After a failed open nothing is published, and the simulator exits with 1.
    if (!pty.open(options.link, error)) {
        std::fprintf(stderr, "modem-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The writer holds pty by reference; pty is declared first, so it outlives the engine.
    AtEngine engine(options, [&pty](const QByteArray &bytes) { writeAll(pty.masterFd(), bytes); });
    if (options.verbose)
        std::fprintf(stderr, "modem-sim: %s -> %s\n", qPrintable(options.link), qPrintable(pty.slavePath()));
    // serve() returns only after a stop signal; returning from main then destroys pty, which
    // removes the link.
    serve(pty, engine);
    return 0;
}
