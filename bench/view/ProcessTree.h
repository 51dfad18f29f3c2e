// The processor time and memory of this process and all its descendants, which for a program
// with a log view are the WebEngine browser, renderer and helper processes.
#pragma once

namespace skribo {

struct TProcessFigures {
  double CpuSeconds = 0;
  double RssMiB = 0, PeakMiB = 0;
  int Processes = 0;
  // This process alone (with a log view, it holds WebEngine's browser side too).
  double OwnRssMiB = 0, OwnPeakMiB = 0;
};

// Sums /proc figures over the tree rooted at this process: user and system time, resident size
// and each process's own peak resident size.
TProcessFigures MeasureProcessTree();

// Sets this process's peak resident size back to what it holds now, so that a peak measured
// later leaves out the memory of a preparation that has been given back.
void ResetOwnPeak();

}  // namespace skribo
