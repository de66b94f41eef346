#!/usr/bin/env python3
"""The Debian package as a shop gets it: built from this build by scripts/package,
unpacked into a scratch root with dpkg -x, its files, control fields, desktop entry,
icons, manual page and systemd units checked, and the installed kvshop-admin run from
there: --help, and the nightly backup job exactly as its unit starts it (the archives
kept, the failure notice left and cleared, the archive restored).

usage: test_package.py SOURCE_DIR BUILD_DIR      (exit 77: skipped, the reason printed)
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SRC, BIN = (os.path.abspath(a) for a in sys.argv[1:3])
del sys.argv[1:3]
ROOT = None      # the scratch root the package is unpacked into
DEB = None
NOT_RUN = []     # what this machine could not check, said at the end


def run(cmd, **kw):
    kw.setdefault("capture_output", True)
    kw.setdefault("text", True)
    return subprocess.run(cmd, **kw)


def setUpModule():
    global ROOT, DEB
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            raise unittest.SkipTest(f"{tool} is not installed (scripts/install-deps installs it)")
    r = run([os.path.join(SRC, "scripts", "package"), BIN])
    if r.returncode != 0:
        raise RuntimeError("scripts/package failed:\n" + r.stdout + r.stderr)
    debs = glob.glob(os.path.join(BIN, "kvshop_*_amd64.deb"))
    assert len(debs) == 1, debs
    DEB = debs[0]
    ROOT = tempfile.mkdtemp(prefix="kvshop-root-")
    r = run(["dpkg", "-x", DEB, ROOT])
    assert r.returncode == 0, r.stderr
    print(f"package {os.path.basename(DEB)}: {os.path.getsize(DEB)} bytes", flush=True)


def tearDownModule():
    if ROOT:
        shutil.rmtree(ROOT, ignore_errors=True)
    for what in NOT_RUN:
        print("NOT RUN:", what)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


class Contents(unittest.TestCase):
    def test_files_in_place(self):
        for path in ("usr/bin/kvshop", "usr/bin/kvshop-admin"):
            self.assertTrue(os.access(os.path.join(ROOT, path), os.X_OK), path)
        for path in ("usr/share/applications/kvshop.desktop",
                     "usr/share/man/man1/kvshop-admin.1.gz",
                     "usr/share/man/man1/kvshop.1.gz",
                     "usr/share/doc/kvshop/changelog.gz",
                     "usr/share/kvshop/goods/sample-catalogue.csv",
                     "usr/lib/systemd/user/kvshop-backup.service",
                     "usr/lib/systemd/user/kvshop-backup.timer",
                     "usr/share/doc/kvshop/copyright"):
            self.assertTrue(os.path.isfile(os.path.join(ROOT, path)), path)
        for n in (16, 22, 24, 32, 48, 64, 128, 256):
            icon = os.path.join(ROOT, f"usr/share/icons/hicolor/{n}x{n}/apps/kvshop.png")
            self.assertEqual(png_size(icon), (n, n))
        # Nothing outside /usr: the shop's data are the user's, never the package's.
        self.assertEqual(sorted(os.listdir(ROOT)), ["usr"])

    def test_control_fields(self):
        fields = run(["dpkg-deb", "-f", DEB]).stdout
        self.assertRegex(fields, r"(?m)^Package: kvshop$")
        self.assertRegex(fields, r"(?m)^Architecture: amd64$")
        depends = re.search(r"(?m)^Depends: (.*)$", fields).group(1)
        for lib in ("libqt6widgets6", "libqt6serialport6", "libqt6charts6", "libqt6printsupport6", "libsqlite3-0",
                    "zlib1g", "libxlsxwriter", "libzint", "libcups2", "libsodium", "fonts-noto-cjk",
                    "qt6-translations-l10n"):
            self.assertIn(lib, depends)

    def test_binaries_use_the_system_libraries(self):
        for exe in ("kvshop", "kvshop-admin"):
            path = os.path.join(ROOT, "usr/bin", exe)
            ldd = run(["ldd", path]).stdout
            self.assertNotIn("not found", ldd, exe)
            dyn = run(["readelf", "-d", path]).stdout
            self.assertNotIn(BIN, dyn, f"{exe} still points into the build tree")
            self.assertNotIn(".debug_info", run(["readelf", "-S", path]).stdout, f"{exe} is not stripped")

    def test_desktop_entry(self):
        entry = os.path.join(ROOT, "usr/share/applications/kvshop.desktop")
        text = read(entry)
        self.assertIn("Name=丰和超市收银管理系统\n", text)
        self.assertIn("Name[zh_CN]=丰和超市收银管理系统\n", text)
        self.assertRegex(text, r"(?m)^Comment\[zh_CN\]=.*[\u4e00-\u9fff]")
        self.assertIn("Categories=Office;Finance;\n", text)
        self.assertIn("Exec=kvshop\n", text)
        self.assertIn("Icon=kvshop\n", text)
        if not shutil.which("desktop-file-validate"):
            NOT_RUN.append("desktop-file-validate (package desktop-file-utils)")
            return
        r = run(["desktop-file-validate", entry])
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))

    def test_lintian(self):
        if not shutil.which("lintian"):
            NOT_RUN.append("lintian (package lintian): Debian policy checks")
            return
        r = run(["lintian", "--tag-display-limit", "0", DEB])
        tags = [l for l in r.stdout.splitlines() if re.match(r"[EW]: ", l)]
        self.assertEqual(tags, [])

    def test_manual_page(self):
        if not shutil.which("man"):
            NOT_RUN.append("man (package man-db): the manual page is not rendered")
            return
        page = os.path.join(ROOT, "usr/share/man/man1/kvshop-admin.1.gz")
        r = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.strip(), "")
        for word in ("create-database", "backup", "restore", "verify", "EXIT STATUS", "dialout",
                     "systemctl --user enable --now kvshop-backup.timer"):
            self.assertIn(word, re.sub(".\b", "", r.stdout))  # no overstrike

    def test_systemd_units(self):
        units = os.path.join(ROOT, "usr/lib/systemd/user")
        service = read(os.path.join(units, "kvshop-backup.service"))
        timer = read(os.path.join(units, "kvshop-backup.timer"))
        self.assertIn("ExecStart=/usr/bin/kvshop-admin backup --nightly\n", service)
        self.assertIn("WantedBy=timers.target", timer)
        self.assertRegex(timer, r"(?m)^OnCalendar=")
        if not shutil.which("systemd-analyze"):
            NOT_RUN.append("systemd-analyze verify (package systemd)")
            return
        # verify wants the command on this machine: point it at the unpacked one.
        with tempfile.TemporaryDirectory() as d:
            write(os.path.join(d, "kvshop-backup.service"),
                  service.replace("/usr/bin/kvshop-admin", os.path.join(ROOT, "usr/bin/kvshop-admin")))
            shutil.copy(os.path.join(units, "kvshop-backup.timer"), d)
            r = run(["systemd-analyze", "verify", "--man=no",
                     os.path.join(d, "kvshop-backup.timer"), os.path.join(d, "kvshop-backup.service")])
            self.assertEqual((r.returncode, r.stderr), (0, ""))
        NOT_RUN.append("the timer under a systemd user session (none here): its command ran directly instead")


class InstalledAdmin(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kvshop-admin-")
        self.home = os.path.join(self.tmp, "home")
        self.env = dict(os.environ, KVSHOP_HOME=self.home, XDG_DATA_HOME=os.path.join(self.tmp, "share"))
        self.env.pop("LD_LIBRARY_PATH", None)
        self.admin = os.path.join(ROOT, "usr/bin/kvshop-admin")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def admin_run(self, *args):
        return run([self.admin, *args], env=self.env)

    def ok(self, *args):
        r = self.admin_run(*args)
        self.assertEqual(r.returncode, 0, f"{args}: {r.stderr}")
        return r.stdout

    def test_help(self):
        out = self.ok("--help")
        for command in ("create-database", "backup", "restore", "verify", "settle"):
            self.assertIn(command, out)
        self.assertIn("--nightly", self.ok("backup", "--help"))
        self.assertEqual(self.admin_run("no-such-command").returncode, 2)
        self.assertEqual(self.admin_run("backup", "--keep", "-1").returncode, 2)

    def nightly(self):
        # The command of the installed unit, with the unpacked root in place of /usr.
        service = read(os.path.join(ROOT, "usr/lib/systemd/user/kvshop-backup.service"))
        cmd = re.search(r"(?m)^ExecStart=(.*)$", service).group(1).split()
        cmd[0] = os.path.join(ROOT, cmd[0].lstrip("/"))
        return run(cmd, env=self.env)

    def settings(self, **values):
        os.makedirs(self.home, exist_ok=True)
        with open(os.path.join(self.home, "registry.ini"), "w", encoding="utf-8") as f:
            f.write("[ZIROZAVAVA]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))

    def test_nightly_backup_keeps_the_newest_and_restores(self):
        data = os.path.join(self.tmp, "share/kvshop/data")
        self.ok("create-database", data)
        self.ok("sql", "INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G001','丰和''s')")
        store = "丰和'sdivuzur"
        folder = os.path.join(self.tmp, "backups")
        os.makedirs(folder)
        old = [f"{store}2026-01-0{d} 02.30自动备份文件" for d in (1, 2, 3)]  # the job's own
        volume = f"{store}2026-01-01 02.002"          # the second volume of the oldest
        others = ["其他店divuzur2026-01-01 02.30备份文件",  # another store's archive
                  f"{store}2026-01-02 12.00备份文件",  # one made by hand: the owner's to remove
                  f"{store}2026-01-01 02.30电子文档备份文件", "notes.txt"]
        for name in old + [volume] + others:
            write(os.path.join(folder, name), "x")

        # Unset folder: the job backs up into the default folder of the user's data.
        r = self.nightly()
        self.assertEqual(r.returncode, 0, r.stderr)
        default = re.search(r"数据库成功备份到：(.*)", r.stdout).group(1).strip()
        self.assertTrue(default.startswith(os.path.join(self.tmp, "share")), default)
        self.assertTrue(os.path.isfile(default))
        notice = os.path.join(self.home, "backup-failed.txt")

        # Only the newest two: no daily, weekly or monthly archives kept besides.
        self.settings(DUDivuRove=folder, BackupKeepCount=2, BackupKeepDaily=0, BackupKeepWeekly=0, BackupKeepMonthly=0)
        r = self.nightly()
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(notice), "a good night clears the notice")
        made = re.search(r"数据库成功备份到：(.*)", r.stdout).group(1).strip()
        self.assertTrue(os.path.basename(made).startswith(store))
        self.assertEqual(sorted(os.listdir(folder)), sorted([os.path.basename(made), old[2]] + others))

        # The archive restores: a row added afterwards is gone again.
        self.ok("sql", "INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G002','later')")
        self.ok("restore", made)
        self.assertNotIn("later", self.ok("sql", "SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE"))
        self.ok("verify")

        # A folder that went away: exit 1, the notice names the folder.
        self.settings(DUDivuRove=os.path.join(self.tmp, "gone"))
        r = self.nightly()
        self.assertEqual(r.returncode, 1)
        self.assertIn(os.path.join(self.tmp, "gone"), read(notice))


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    if result.errors or result.failures:
        sys.exit(1)
    if result.skipped and result.testsRun - len(result.skipped) <= 0:
        sys.exit(77)
    sys.exit(0)
