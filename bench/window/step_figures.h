// What the window's benchmarks share: when a step counts as seen, its
// timings, and how they are printed, in the same columns for every step and
// both programs.
#pragma once

// Qt
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QWidget>

// std
#include <algorithm>
#include <cstdio>
#include <vector>

namespace makro::bench {

// What follows a handler until the user sees its result: the events it left
// pending (layout, scroll bars, updates), a synchronous repaint of `window`,
// and the window system's having taken it.
inline void Repaint(QWidget& window) {
  QCoreApplication::processEvents();
  window.repaint();
  QGuiApplication::sync();
}

// The milliseconds `timer` has run.
inline double Milliseconds(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One step's name (UTF-8) and its timings, one per run.
struct Figures {
  const char* what;
  std::vector<double> ms;
};

// Prints the median, min and max of `f`, its name padded to `width`
// characters (not the bytes of their UTF-8) so that the columns line up.
inline void Print(const Figures& f, int width) {
  std::vector<double> sorted = f.ms;
  std::sort(sorted.begin(), sorted.end());
  const QString what = QString::fromUtf8(f.what);
  std::printf("%s%s  median %7.1f ms   min %7.1f   max %7.1f   (%zu runs)\n", qPrintable(what),
              qPrintable(QString(std::max<qsizetype>(0, width - what.size()), QLatin1Char(' '))),
              sorted[sorted.size() / 2], sorted.front(), sorted.back(), sorted.size());
}

}  // namespace makro::bench
