// The device layer on real parts: port names through the machine's settings, the
// serial layer on a pty, the parallel port as a file, the drawer program, and raw jobs
// through a private CUPS scheduler.
#include "Pty.h"
#include "PrivateCups.h"
#include "platform/Settings.h"
#include "platform/devices/DrawerProgram.h"
#include "platform/devices/PortNames.h"
#include "platform/devices/RawSpooler.h"
#include "platform/devices/SerialLayer.h"
#include "platform/devices/TextDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {
// Opens read-only and returns an empty array when the file cannot be opened, so a missing file
// compares equal to an expected empty content instead of failing on its own.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Every byte value, the command bytes of the receipt printer among them.
QByteArray AllBytes() {
    // Holds the 256 values 0 to 255 in order. Comparing it after a round trip shows that the port
    // path passes every byte unchanged: zero bytes, line ends and values above 127 all included.
    QByteArray b;
    for (int i = 0; i < 256; ++i) b.append(char(i));
    return b;
}
}  // namespace

// `home_` lives for the whole run, so the settings file written by each test sits in one scratch
// directory that is removed when the object goes away.
class TestDevices : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private Q_SLOTS:
    // Runs once before any test function, so every settings read or write in this process goes to
    // the scratch home and not to the machine's real one.
    void initTestCase() { qputenv("KVSHOP_HOME", home_.path().toUtf8()); }
    // Runs before every test function and before every data row, so a port setting written earlier
    // cannot change what a later row resolves.
    void init() { QFile::remove(SettingsFile()); }

    // Defaults count from zero: COMn maps to /dev/ttyS(n-1) and LPTn maps to /dev/lp(n-1), so COM4
    // gives ttyS3 and LPT3 gives lp2. A machine setting replaces the default. A name that is not a
    // numbered port gives an empty path.
    void portNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("setting");  // the machine's value for the name, if any
        QTest::addColumn<QString>("path");
        QTest::newRow("COM1 default") << "COM1" << "" << "/dev/ttyS0";
        QTest::newRow("COM4 default") << "COM4" << "" << "/dev/ttyS3";
        QTest::newRow("lower case") << "com2" << "" << "/dev/ttyS1";
        QTest::newRow("LPT1 default") << "LPT1" << "" << "/dev/lp0";
        QTest::newRow("LPT3 default") << "LPT3" << "" << "/dev/lp2";
        QTest::newRow("USB printer") << "LPT1" << "/dev/usb/lp0" << "/dev/usb/lp0";
        QTest::newRow("USB serial") << "COM2" << "/dev/ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("no port") << "PRN" << "" << "";
        QTest::newRow("COM without digit") << "COM" << "" << "";
    }
    void portNames() {
        QFETCH(QString, name);
        QFETCH(QString, setting);
        QFETCH(QString, path);
        // Rows with a setting store it under the upper-case port name. Rows with an empty setting
        // leave the file absent, so the default mapping is what gets tested.
        if (!setting.isEmpty()) QVERIFY(WriteSetting(name.toUpper(), setting));
        QCOMPARE(PortDevicePath(name), path);
    }

    // Points COM2 at the pty slave. The baud check reads termios through the test's own slave
    // handle, which works because terminal attributes belong to the line and are shared by every
    // descriptor open on it.
    void serialOnPty() {
        kvtest::Pty pty;
        QVERIFY(pty.valid());
        QVERIFY(WriteSetting("COM2", pty.slavePath()));
        SerialLayer port;
        QVERIFY2(port.com_init(2, 2400), qPrintable(port.error()));
        termios t{};
        QCOMPARE(tcgetattr(pty.slaveFd(), &t), 0);
        // `cfgetospeed` returns the speed constant, not a number of bits per second, so the
        // comparison is against `B2400`.
        QCOMPARE(cfgetospeed(&t), speed_t(B2400));
        QVERIFY(port.com_send(AllBytes()));
        QVERIFY(port.com_send(QByteArray("\x1bi", 2)));
        // Both sends are collected by one read, which gathers until the line is quiet. This checks
        // that they arrive whole and in send order, with no bytes between them.
        QCOMPARE(pty.read(), AllBytes() + QByteArray("\x1bi", 2));
        // Reset and open again: the same line carries on.
        port.com_rest();
        QVERIFY(!port.isOpen());
        // The reopen succeeds on the same line because the pty's own slave handle kept the
        // terminal alive across the close.
        QVERIFY(port.com_init(2, 2400));
        QVERIFY(port.com_send("x"));
        QCOMPARE(pty.read(), QByteArray("x"));
    }

    void serialMissingDevice() {
        QVERIFY(WriteSetting("COM3", "/nonexistent/ttyX"));
        SerialLayer port;
        // The init fails on the missing path. The following send then fails too, and it replaces
        // the error with the fault text that gives the send failure as the reason.
        QVERIFY(!port.com_init(3, 2400));
        // Comparing against both the helper and a literal prefix fixes the helper's wording as
        // well as the layer's use of it.
        QCOMPARE(port.error(), MissingDeviceText("COM3", "/nonexistent/ttyX"));
        QVERIFY(port.error().startsWith(QStringLiteral("没有找到端口COM3对应的设备/nonexistent/ttyX")));
        QVERIFY(!port.com_send("x"));
        QCOMPARE(port.error(), PortFaultText("COM3", "/nonexistent/ttyX", QStringLiteral("数据发送失败")));
    }

    // A port set to something that is no serial device (a plain file): said in the shop's
    // words with what to check, not in the system's English.
    void serialNotASerialDevice() {
        QTemporaryDir dir;
        // A plain file that exists and can be opened, so the missing-device message does not
        // apply. The only thing wrong with it is that it is no terminal.
        const QString plain = dir.filePath("ttyS4");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(WriteSetting("COM5", plain));
        SerialLayer port;
        QVERIFY(!port.com_init(5, 2400));
        const QString error = port.error();
        QVERIFY2(error.startsWith(QStringLiteral("端口COM5(") + plain + QStringLiteral(")")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("这个设备不是串口设备")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("请检查设备是否接好")), qPrintable(error));
        // Nothing of the system's own English ("Inappropriate ioctl for device"), the path aside.
        const QString words = QString(error).remove(plain);
        for (const char* english : {"ioctl", "device", "error", "Inappropriate"})
            QVERIFY2(!words.contains(QLatin1String(english), Qt::CaseInsensitive), qPrintable(error));
    }

    // A device this user may not write to: the message names the group to join. The
    // check runs in a child that has become the user nobody, who is in neither group.
    void noPermissionNamesTheGroup_data() {
        // An empty owner means the file keeps group 0. The expected group then comes from the port
        // kind alone: lp for LPT ports and dialout for COM ports.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");  // under a scratch /dev
        QTest::addColumn<QString>("owner");   // the device's group; empty: root's
        QTest::addColumn<QString>("group");   // the group the message names
        QTest::newRow("parallel, lp") << "LPT1" << "lp0" << "lp" << "lp";
        QTest::newRow("serial, dialout") << "COM2" << "ttyUSB0" << "dialout" << "dialout";
        QTest::newRow("USB printer, root's") << "LPT2" << "usb/lp0" << "" << "lp";
        QTest::newRow("serial, root's") << "COM1" << "ttyS0" << "" << "dialout";
    }
    void noPermissionNamesTheGroup() {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QFETCH(QString, owner);
        QFETCH(QString, group);
        // `setgid` and `setuid` to another user only succeed for root, so without root the row has
        // nothing to check.
        if (::geteuid() != 0) QSKIP("needs root to run the check as the user nobody");
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) QSKIP("no user nobody on this machine");
        QTemporaryDir dev;
        const QString path = dev.filePath(device);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const struct group* g = owner.isEmpty() ? nullptr : ::getgrnam(owner.toLocal8Bit().constData());
        if (!owner.isEmpty() && !g) QSKIP("no such group here");
        // Owner is uid 0 and the group is the row's group or 0. Mode 0660 gives "other", which is
        // where nobody falls, no access at all.
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 0, g ? g->gr_gid : 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0660), 0);
        // Temporary directories are made for their owner only. Opening them up lets nobody reach
        // the device and the settings file, so the failure comes from the device's own mode.
        for (const QString& d : {dev.path(), QFileInfo(path).path(), home_.path()})
            QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0755), 0);
        QVERIFY(WriteSetting(port, path));
        QCOMPARE(::chmod(QFile::encodeName(SettingsFile()).constData(), 0644), 0);

        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            // The order matters. Supplementary groups are cleared and the gid is set while still
            // root, because after `setuid` the other two calls would be refused. Exit 3 marks a
            // failed drop, 4 a short pipe write and 0 success, and the parent accepts only 0.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
            QString error;
            if (port.startsWith(QLatin1String("LPT"))) {
                WritePortTexts(port, {QByteArray("x")}, &error);
            } else {
                SerialLayer serial;
                // "COM2".mid(3) is "2", so the serial number passed to init matches the port name.
                serial.com_init(port.mid(3).toInt(), 2400);
                error = serial.error();
            }
            const QByteArray bytes = error.toUtf8();
            const bool sent = ::write(fds[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
            ::_exit(sent ? 0 : 4);
        }
        ::close(fds[1]);
        QByteArray got;
        char buf[512];
        // The read ends at end of file. That only comes once every write end is closed, which is
        // why the parent closed its copy before reading and the child's exit closes the other.
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
        ::close(fds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        const QString error = QString::fromUtf8(got);
        QVERIFY2(error.startsWith(QStringLiteral("没有权限使用端口") + port + QStringLiteral("对应的设备") + path) &&
                     error.contains(QStringLiteral("不在") + group + QStringLiteral("组")) &&
                     error.contains(QStringLiteral("sudo adduser nobody ") + group),
                 qPrintable(error));
        // A size still 0 shows that the failed open neither wrote to the device nor truncated or
        // replaced it.
        QCOMPARE(QFileInfo(path).size(), 0);  // nothing written, nothing created
        QCOMPARE(DeviceGroup(path), group);
    }

    // Each write call opens the port on its own. The combined file content shows that the second
    // call's bytes follow the first's rather than replacing them, and that a list of texts is
    // written in order.
    void parallelAsFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("lp");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(WriteSetting("LPT2", file));
        QString error;
        QVERIFY(WritePortTexts("LPT2", {QByteArray("\n"), AllBytes()}, &error));
        // The length is given explicitly because the command contains a zero byte, which would end
        // a C string early.
        QVERIFY(WritePortTexts("LPT2", {QByteArray("\x1bp\x00\x32\xc8", 5)}, &error));
        QCOMPARE(ReadFile(file), QByteArray("\n") + AllBytes() + QByteArray("\x1bp\x00\x32\xc8", 5));

        // A setting that points at nothing: named in the message, and never created.
        const QString missing = dir.filePath("usb/lp0");
        QVERIFY(WriteSetting("LPT1", missing));
        QVERIFY(!WritePortTexts("LPT1", {QByteArray("x")}, &error));
        QCOMPARE(error, MissingDeviceText("LPT1", missing));
        QVERIFY(error.startsWith(QStringLiteral("没有找到端口LPT1对应的设备") + missing));
        QVERIFY(!QFile::exists(missing));

        // A device that cannot be written.
        QVERIFY(WriteSetting("LPT3", dir.path()));
        // A directory path opens for no write, so this gives the send-failure fault text and not
        // the missing-device text.
        QVERIFY(!WritePortTexts("LPT3", {QByteArray("x")}, &error));
        QCOMPARE(error, PortFaultText("LPT3", dir.path(), QStringLiteral("数据发送失败")));
    }

    void drawerProgram() {
        QTemporaryDir dir;
        // A path with a blank and a quote is a path, not shell words.
        const QString program = dir.filePath("kick 'drawer'.sh");
        const QString marker = dir.filePath("kicked");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho kicked > '%1'\n").arg(marker).toUtf8());
        f.close();
        // Without the owner's execute bit the start would fail and the later check for the missing
        // program would prove nothing.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QString error;
        QVERIFY(StartDrawerProgram(program, &error));
        // The program runs separately from the caller, so the marker is polled for rather than
        // expected the moment the start returns.
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(ReadFile(marker), QByteArray("kicked\n"));

        QVERIFY(!StartDrawerProgram(dir.filePath("none.exe"), &error));
        QCOMPARE(error, QStringLiteral("钱箱驱动程序") + dir.filePath("none.exe") + QStringLiteral("不能启动"));
    }

    void rawSpoolerJobs() {
        kvtest::PrivateCups cups;
        // `start` returns the reason it could not start, or an empty string on success. Machines
        // without the scheduler skip the test instead of failing it.
        const QString why = cups.start();
        if (!why.isEmpty()) QSKIP(qPrintable(QStringLiteral("no private CUPS scheduler here: ") + why));
        QCOMPARE(cups.addQueue("kvraw", true), QString());
        // The default destination must resolve to the new queue before any job is spooled, since
        // the spooler sends to the default.
        QCOMPARE(DefaultPrinterName(), QStringLiteral("kvraw"));
        QVERIFY(AnyPrinterInstalled());

        const SpoolResult r = SpoolRawJob(QStringLiteral("消费小票打印"), AllBytes());
        QVERIFY2(r.ok, qPrintable(r.errorText));
        // The queue's captured output must equal all 256 bytes, which shows that a raw job passes
        // through without any filter changing it.
        QCOMPARE(cups.output("kvraw", 256), AllBytes());

        // A queue that refuses jobs: the spooler's code comes back.
        QCOMPARE(cups.rejectJobs("kvraw"), QString());
        const SpoolResult refused = SpoolRawJob(QStringLiteral("PrintStr"), QByteArray("x"));
        QVERIFY(!refused.ok);
        // A refusal is told apart from a missing destination: `noPrinter` stays false and the
        // scheduler's nonzero code is carried in `errorCode`.
        QVERIFY(!refused.noPrinter);
        QVERIFY(refused.errorCode != 0);

        // Without a default destination nothing is sent.
        QCOMPARE(cups.addQueue("kvother", false), QString());
        QCOMPARE(cups.removeQueue("kvraw"), QString());
        QCOMPARE(DefaultPrinterName(), QString());
        const SpoolResult none = SpoolRawJob(QStringLiteral("PrintStr"), QByteArray("x"));
        QVERIFY(!none.ok);
        QVERIFY(none.noPrinter);
        // The waiting queue receives nothing, which shows that the spooler never falls back to a
        // non-default queue.
        QCOMPARE(cups.output("kvother", 1, 300), QByteArray());
    }
};

// The device layer needs no widgets, so a core application is enough to run it.
QTEST_GUILESS_MAIN(TestDevices)
#include "tst_devices.moc"
