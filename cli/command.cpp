#include "cli/command.h"

#include "cli/exit_codes.h"
#include "cli/explanation_report.h"
#include "cli/input_reading.h"
#include "cli/note_lines.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/output_front.h"
#include "cli/pass_trace.h"
#include "cli/pipeline.h"
#include "cli/table_json.h"
#include "cli/text_chunks.h"
#include "engine/expansion_limit.h"
#include "system/byte_file.h"
#include "system/heap_policy.h"
#include "system/mapped_file.h"

// Qt
#include <QByteArray>
#include <QFile>
#include <QString>

// std
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace makro::cli {

namespace {

int Fail(const QString& message) {
  const QByteArray line = QStringLiteral("makro: %1\n").arg(message).toUtf8();
  // Nothing is left to tell when standard error itself fails.
  (void)WriteToStream(STDERR_FILENO, std::string_view(line.constData(), line.size()));
  return kExitBadInput;
}

// The exit status after writing to standard output, which `failure` tells.
int AfterStandardOutput(const ByteFileError& failure) {
  if (!failure.Failed())
    return kExitSuccess;
  if (failure.fault == ByteFileFault::kReaderGone)
    return kExitClosedPipe;
  return Fail(QStringLiteral("a szabványos kimenet nem írható"));
}

// Help and version go to standard output like any result.
int Reply(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return AfterStandardOutput(
      WriteToStream(STDOUT_FILENO, std::string_view(bytes.constData(), bytes.size())));
}

// Files shorter than this are read: mapping them saves little.
constexpr std::size_t kLeastMappedBytes = std::size_t{1} << 20;

// The input file mapped, where that pays and is safe: a long regular file
// taken raw, which neither result will be written to (a file written in
// place would change under the pieces of the output that point into it).
std::shared_ptr<const MappedFile> MappedInput(const Options& options) {
  if (!options.raw || options.inputPath.isEmpty())
    return nullptr;
  const std::string input = QFile::encodeName(options.inputPath).toStdString();
  for (const QString& result : {options.outputPath, options.tablePath}) {
    if (!result.isEmpty() && WouldWriteTheSameFile(input, QFile::encodeName(result).toStdString()))
      return nullptr;
  }
  return MappedFile::Map(input, kLeastMappedBytes, kMaxExpandedTextBytes);
}

// A run whose mapped input changed under it has results made partly of
// bytes that were not the file's: they go nowhere.
bool InputStayedWhole(const Options& options, const MappedFile* mapped) {
  if (mapped == nullptr || mapped->Intact())
    return true;
  Fail(QStringLiteral("hiba a bemenet olvasása közben: ") + options.inputPath);
  return false;
}

// The run's work: the input read and taken through the window's steps, each
// pass traced and the notes written when asked, all before any result is.
// Returns kExitSuccess with `result` filled, or the exit status of a failure
// whose message is out. A long input may be mapped (`mapped`) rather than
// read, and its bytes then stay where they lie in the result.
int Work(const Options& options, PipelineResult& result, std::shared_ptr<const MappedFile>& mapped,
         TextSink* front) {
  std::string input;
  QString error;
  mapped = MappedInput(options);
  if (!mapped && !ReadWholeInput(options.inputPath, input, error))
    return Fail(error);

  PassTrace trace(STDERR_FILENO);
  PassListener afterPass;
  // Under --explain the passes are traced from the notes, marked, once the
  // run is done.
  if (options.trace && !options.explain) {
    afterPass = [&trace](std::int32_t pass, std::string_view name, std::string_view text) {
      trace(pass, name, text);
    };
  }
  const PipelineSteps steps{options.collectOnly, options.raw, options.explain, front};
  result = mapped ? RunPipeline(mapped->Bytes(), mapped, steps, afterPass)
                  : RunPipeline(std::move(input), steps, afterPass);
  if (result.explanation) {
    const NotedFileNames names{
        options.inputPath.isEmpty() ? StandardInputName() : options.inputPath,
        options.outputPath.isEmpty() ? StandardOutputName() : options.outputPath};
    WriteExplanation(*result.explanation, names, options.trace, trace);
    result.explanation.reset();
  }
  if (const ByteFileError traced = trace.Status(); traced.Failed()) {
    // Standard error is what failed: no message can get out.
    return traced.fault == ByteFileFault::kReaderGone ? kExitClosedPipe : kExitBadInput;
  }
  if (result.loadTooLarge) {
    Fail(QStringLiteral("a bemenet túlnőtt volna %1 MiB-on, amikor minden sorvége CR LF lett "
                        "(a --raw kapcsolóval a bájtok változatlanok maradnak)")
             .arg(kMaxExpandedTextBytes >> 20));
    return kExitTooLarge;
  }
  if (result.expansion == ExpansionOutcome::kTooLarge) {
    Fail(QStringLiteral("a kifejtés leállt: a szöveg túlnőtt volna %1 MiB-on "
                        "(egy makró önmagát hívja?)")
             .arg(kMaxExpandedTextBytes >> 20));
    return kExitTooLarge;
  }
  return kExitSuccess;
}

// Writes the text to standard output, as the pieces it is in. A write that
// failed on bytes of a mapped input shortened meanwhile (the system cannot
// copy pages the file no longer has) failed on the input's account, which
// `inputStayedWhole` then tells.
int WriteStandardOutput(ExpandedText text, const std::function<bool()>& inputStayedWhole) {
  ByteFileError failure;
  (void)WriteInChunks(std::move(text), [&failure](std::string_view chunk) {
    failure = WriteToStream(STDOUT_FILENO, chunk);
    return !failure.Failed();
  });
  if (failure.Failed() && !inputStayedWhole())
    return kExitBadInput;
  return AfterStandardOutput(failure);
}

// The output file opened before the work, for the expansion to write the
// front of its text to as it is made: only a file that goes by a temporary
// file, which can start over with the expansion and leaves nothing if the
// run fails, and only where the text is the expansion's raw result. Null
// otherwise, and when it cannot be opened: the file is then opened after
// the work, as any output, and a failure told there.
std::unique_ptr<OutputFile> OutputForFront(const Options& options) {
  if (options.outputPath.isEmpty() || !options.raw || options.collectOnly || options.explain ||
      options.trace)
    return nullptr;
  auto output = std::make_unique<OutputFile>(options.outputPath, QStringLiteral("a kimeneti fájl"));
  QString error;
  if (!output->GoesByTemporaryFile() || !output->Open(error))
    return nullptr;
  return output;
}

// Writes the run's results: the table when asked, and the text to its file
// or to standard output. Files that are replaced take their new content
// together at the end, so a failure leaves the old ones whole; a file written
// in place that is not committed has its old content put back. The text is
// spent as it is written. `output`, when the work had it, holds the front of
// the text already, which `front` wrote.
int WriteResults(const Options& options, PipelineResult& result, const MappedFile* mapped,
                 std::unique_ptr<OutputFile> output, const OutputFront* front) {
  QString error;
  const auto inputStayedWhole = [&] { return InputStayedWhole(options, mapped); };
  // A write that failed because the mapped input was shortened under it
  // is told as the input's failure, not the output's.
  const auto failWrite = [&] { return inputStayedWhole() ? Fail(error) : kExitBadInput; };
  std::unique_ptr<OutputFile> table;
  if (!options.tablePath.isEmpty()) {
    const std::string lines = TableAsJsonLines(result.session.Table());
    table = std::make_unique<OutputFile>(options.tablePath, QStringLiteral("a táblafájl"));
    if (!table->Open(error, lines.size()) || !table->Append(lines, error))
      return Fail(error);
  }
  if (options.outputPath.isEmpty()) {
    if (const int status = WriteStandardOutput(result.session.TakeOutput(), inputStayedWhole);
        status != kExitSuccess)
      return status;
    // A stream keeps what it took; the run still fails.
    if (!inputStayedWhole())
      return kExitBadInput;
  } else {
    ExpandedText text = result.session.TakeOutput();
    if (front != nullptr && front->Failed()) {
      error = front->Error();
      return failWrite();
    }
    if (!output) {
      output = std::make_unique<OutputFile>(options.outputPath, QStringLiteral("a kimeneti fájl"));
      if (!output->Open(error, text.Size()))
        return failWrite();
    }
    if (!WriteInChunks(std::move(text),
                       [&](std::string_view chunk) { return output->Append(chunk, error); }))
      return failWrite();
  }
  if (!inputStayedWhole())
    return kExitBadInput;
  if (table && !table->Commit(error))
    return Fail(error);
  if (output && !output->Commit(error))
    return Fail(error);
  return kExitSuccess;
}

// Refuses a table and a text that would go into one file, where the one
// written last would be all that is left.
bool OneFileForBoth(const Options& options) {
  return !options.tablePath.isEmpty() && !options.outputPath.isEmpty() &&
         WouldWriteTheSameFile(QFile::encodeName(options.tablePath).toStdString(),
                               QFile::encodeName(options.outputPath).toStdString());
}

int Run(const Options& options) {
  if (OneFileForBoth(options)) {
    return Fail(QStringLiteral("a --table és az -o ugyanazt a fájlt adja meg, az egyik "
                               "felülírná a másikat: ") +
                options.tablePath);
  }
  std::unique_ptr<OutputFile> output = OutputForFront(options);
  std::optional<OutputFront> front;
  if (output)
    front.emplace(*output);
  std::shared_ptr<const MappedFile> mapped;
  PipelineResult result;
  if (const int status = Work(options, result, mapped, front ? &*front : nullptr);
      status != kExitSuccess)
    return status;
  // The work's own memory, for the output's pages.
  GiveFreedHeapBack();
  return WriteResults(options, result, mapped.get(), std::move(output), front ? &*front : nullptr);
}

int RunCommandLine(const QStringList& arguments) {
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.request) {
    case Request::kRun:
      break;
    case Request::kHelp:
    case Request::kVersion:
      return Reply(line.text);
    case Request::kError:
      return Fail(line.text);
  }
  return Run(line.options);
}

}  // namespace

int RunCommand(const QStringList& arguments) {
  // The engine reports nothing, but a text too long for this machine's
  // memory ends the run with a message rather than a crash.
  try {
    return RunCommandLine(arguments);
  } catch (const std::bad_alloc&) {
    return Fail(QStringLiteral("elfogyott a memória: a szöveg túl hosszú ehhez a géphez"));
  } catch (const std::length_error&) {
    return Fail(QStringLiteral("a szöveg túl hosszú: egy szöveg vagy makrósor túllépi a korlátot"));
  }
}

}  // namespace makro::cli
