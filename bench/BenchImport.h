#pragma once
// A catalogue import run beside the tills: the CSV a shop exports, and kvshop-admin
// import-goods started on it as the back office starts it (a process of its own, on the
// shop of KVSHOP_HOME).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

// kvshop-admin of this build (or KVSHOP_ADMIN).
inline QString BenchAdmin() {
    const QString env = qEnvironmentVariable("KVSHOP_ADMIN");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin") : env;
}

// A catalogue as a shop exports it: codes, names, units, prices, stock and a two-level
// category path; goods `first` .. `first + goods - 1`.
inline void WriteCatalogue(const QString& path, int goods, int first) {
    static const char* const words[] = {"可口可乐", "百事", "牛奶", "酸奶", "面包", "饼干", "薯片", "矿泉水", "方便面", "香肠"};
    static const char* const units[] = {"瓶", "袋", "盒", "个", "包"};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::exit(1);
    QByteArray csv("商品编码,商品名称,单位,商品售价,会员售价,商品成本,现存数量,商品类别\n");
    for (int i = first; i < first + goods; ++i)
        csv += QStringLiteral("69%1,%2%3号,%4,%5.50,%5.20,%6.10,%7,%8/%9\n")
                   .arg(i, 11, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(words[i % 10]))
                   .arg(i)
                   .arg(QString::fromUtf8(units[i % 5]))
                   .arg(1 + i % 90)
                   .arg(i % 90)
                   .arg(i % 200)
                   .arg(QStringLiteral("大类%1").arg(i % 8))
                   .arg(QStringLiteral("小类%1").arg(i % 40))
                   .toUtf8();
    f.write(csv);
}

inline bool StartImport(QProcess& p, const QString& file) {
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(BenchAdmin(), {QStringLiteral("import-goods"), file});
    return p.waitForStarted();
}

// Waits for the import; its answer printed. True when it went through.
inline bool ImportFinishedWell(QProcess& p) {
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    std::printf("  kvshop-admin: %s", out.isEmpty() ? "(nothing)\n" : out.constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
