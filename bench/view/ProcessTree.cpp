/*
 * Reads /proc in three passes: every numeric entry is mapped to its parent, the tree is gathered
 * breadth-first from this process, and each member's stat and status are read and summed. A
 * process whose files can't be read is left out.
 */
#include "ProcessTree.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>

namespace skribo {

namespace {

std::string ReadProcFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // An unreadable file, such as that of a process that has ended, gives an empty string, which the
  // ')' checks below skip.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

double StatusKiB(const std::string& status, const char* field) {
  const size_t at = status.find(field);
  // A missing field counts as 0; atof stops at the " kB" unit.
  return at == std::string::npos ? 0 : std::atof(status.c_str() + at + std::strlen(field));
}

}  // namespace

TProcessFigures MeasureProcessTree() {
  std::map<int, int> parentOf;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool isPid = false;
    const int pid = entry.toInt(&isPid);
    if (!isPid) continue;
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in stat is in parentheses and may hold spaces or ')', so parsing starts after the
    // last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    std::sscanf(stat.c_str() + close + 2, "%*c %d", &ppid);
    parentOf[pid] = ppid;
  }
  // Indexing rather than iterators, because push_back grows the vector during the walk.
  std::vector<int> tree{static_cast<int>(::getpid())};
  for (size_t i = 0; i < tree.size(); ++i)
    for (const auto& [pid, ppid] : parentOf)
      if (ppid == tree[i]) tree.push_back(pid);
  TProcessFigures figures;
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  for (int pid : tree) {
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string stat = ReadProcFile(base + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    unsigned long utime = 0, stime = 0;
    // Skips the state and eleven fields to reach utime and stime, which are in clock ticks.
    std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                &utime, &stime);
    figures.CpuSeconds += (utime + stime) / tick;
    const std::string status = ReadProcFile(base + "/status");
    const double rss = StatusKiB(status, "VmRSS:") / 1024,
                 peak = StatusKiB(status, "VmHWM:") / 1024;
    figures.RssMiB += rss;
    figures.PeakMiB += peak;
    if (pid == tree.front()) {
      figures.OwnRssMiB = rss;
      figures.OwnPeakMiB = peak;
    }
    ++figures.Processes;
  }
  return figures;
}

void ResetOwnPeak() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

}  // namespace skribo
