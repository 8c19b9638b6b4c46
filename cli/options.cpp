/*
 * Turns the argument list into a CommandLine that asks for a run, the help, the version or an
 * error message. ParseCommandLine registers the options of one OptionSet with a QCommandLineParser
 * and then queries the parser with those same objects. HelpText and ParseErrorMessage take the
 * names from them too, so a renamed option changes in parsing, help and errors together. Nothing
 * here prints or opens a file: the result goes back as text and fields.
 */
#include "cli/options.h"

// Qt
#include <QCommandLineOption>
#include <QCommandLineParser>

// std
#include <algorithm>
#include <vector>

namespace makro::cli {

namespace {

// The options, in the order the help lists them.
struct OptionSet {
  // The value name at the end is what makes the parser expect a value, and HelpText prints it
  // after the names. An option that takes a value must also be known to ParseErrorMessage, or its
  // missing value is reported in the parser's own words.
  QCommandLineOption output{
      {QStringLiteral("o"), QStringLiteral("output")},
      QStringLiteral("az eredményt a KIMENET fájlba írja; sikertelen vagy megszakított futás "
                     "a régi tartalmát hagyja benne"),
      QStringLiteral("KIMENET")};
  QCommandLineOption table{
      QStringLiteral("table"),
      QStringLiteral("a gyűjtés utáni makrótáblát JSON Lines formában a TÁBLA fájlba írja "
                     "(soronként egy tömb a sor öt cellájával)"),
      QStringLiteral("TÁBLA")};
  QCommandLineOption collectOnly{
      QStringLiteral("collect-only"),
      QStringLiteral("csak gyűjt: a definíciók kivágása után maradó szöveget adja ki")};
  QCommandLineOption raw{QStringLiteral("raw"),
                         QStringLiteral("a sorokat nem igazítja CR LF-re: a motor a bájtokat és "
                                        "az eredményt változatlanul kapja")};
  QCommandLineOption trace{QStringLiteral("trace"),
                           QStringLiteral("minden kifejtési menet után a szabványos hibakimenetre "
                                          "írja a „pass N: NÉV” sort és a menet utáni szöveget")};
  // The format's blank is a no-break space, so that the help keeps it on one line.
  QCommandLineOption explain{
      QStringLiteral("explain"),
      QStringLiteral("a szabványos hibakimenetre írja a gyűjtés és a kifejtés megjegyzéseit "
                     "(mit talált és mit cserélt, miért maradt szövegként egy hívás), "
                     "soronként egyet, ahogy a fordítóprogramok a hibáikat: "
                     "„FÁJL:SOR:OSZLOP:\u00A0szöveg”; a kimenet és a kilépési kód nem változik; "
                     "a --trace mellett a menetek szövegében megjelöli, mit illesztett be a menet")};
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("kiírja ezt a súgót")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("kiírja a program verzióját")};

  // The pointers lead into this object, so they must not outlive it. An option left out here is
  // neither registered with the parser nor shown in the help.
  [[nodiscard]] std::vector<const QCommandLineOption*> All() const {
    return {&output, &table, &collectOnly, &raw, &trace, &explain, &help, &version};
  }
};

// How a name is typed on the command line: "-o", "--output".
QString Spelled(const QString& name) {
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString WithHint(const QString& message) {
  return message + QStringLiteral(" (súgó: makro --help)");
}

// `lead` followed by `description`, broken between words into lines of at
// most kHelpWidth characters, continuation lines indented to match `lead`.
QString Wrapped(const QString& lead, const QString& description) {
  // Counted in QString's UTF-16 units, which match columns for the precomposed Hungarian letters
  // used here.
  constexpr qsizetype kHelpWidth = 80;
  const QString indent(lead.size(), u' ');
  QString text;
  QString line = lead;
  // False while the line holds only `lead` or the indent. A word too long for the width then still
  // goes on that line and runs over, instead of leaving an empty line before it.
  bool lineHasWord = false;
  for (const QString& word : description.split(u' ', Qt::SkipEmptyParts)) {
    // The 1 is the blank before the word: at 74 characters a word of 5 makes 80 and stays, a word
    // of 6 makes 81 and moves down.
    if (lineHasWord && line.size() + 1 + word.size() > kHelpWidth) {
      text += line + u'\n';
      line = indent;
      lineHasWord = false;
    }
    if (lineHasWord)
      line += u' ';
    line += word;
    lineHasWord = true;
  }
  // The last line is still pending here; with an empty description it is `lead` alone.
  return text + line + u'\n';
}

// Works in two rounds, since the padding depends on the widest synopsis. That is "-o, --output
// KIMENET" with 20 characters, so each lead is 2 + 20 + 2 = 24 wide and leaves 56 for the
// description.
QString HelpText(const OptionSet& options) {
  std::vector<QString> synopses;
  qsizetype width = 0;
  for (const QCommandLineOption* option : options.All()) {
    QStringList spelled;
    for (const QString& name : option->names())
      spelled << Spelled(name);
    QString synopsis = spelled.join(QStringLiteral(", "));
    if (!option->valueName().isEmpty())
      synopsis += QStringLiteral(" ") + option->valueName();
    width = std::max(width, synopsis.size());
    synopses.push_back(synopsis);
  }
  // This text and the exit codes below do not pass through Wrapped, so their line breaks are set
  // by hand.
  QString text = QStringLiteral(
      "Használat: makro [kapcsolók] [FÁJL]\n"
      "\n"
      "Összegyűjti a FÁJL makródefinícióit, kifejti a makróhívásokat, és az eredményt\n"
      "a szabványos kimenetre írja: bájtra pontosan azt, amit az ablak a fájl\n"
      "betöltése, a „Makrógyűjtés” és a „Makrószűrés” után a „Fájlba” gombbal mentene.\n"
      "FÁJL nélkül, vagy ha „-”, a szabványos bemenetet dolgozza fel.\n"
      "\n"
      "Kapcsolók:\n");
  // `synopses[i]` belongs to `all[i]` because All() returns the same order on both calls.
  const std::vector<const QCommandLineOption*> all = options.All();
  for (std::size_t i = 0; i < all.size(); ++i)
    text +=
        Wrapped(QStringLiteral("  ") + synopses[i].leftJustified(width + 2), all[i]->description());
  text += QStringLiteral(
      "\n"
      "Kilépési kód:\n"
      "  0      siker\n"
      "  2      hibás kapcsoló vagy argumentum, olvashatatlan bemenet, írhatatlan\n"
      "         kimenet (az üzenet megmondja, miért), egy fájl a --table és az -o\n"
      "         értéke, vagy elfogyott a memória\n"
      "  3      a kifejtés leállt, mert a szöveg túlnőtt volna 256 MiB-on\n"
      "  141    a kimenetet olvasó folyamat idő előtt bezárta a csövet\n"
      "  128+N  az N. jelzés vetett véget a futásnak (SIGINT: 130, SIGTERM: 143);\n"
      "         a kimeneti fájlokban a régi vagy az új tartalom van, egészben\n");
  return text;
}

// Says what QCommandLineParser refused, in Hungarian: its own messages are
// English and name no argument as typed.
QString ParseErrorMessage(const QCommandLineParser& parser, const QStringList& arguments,
                          const OptionSet& options) {
  // The parser gives these names without dashes, so Spelled puts them back. Only the first is
  // reported.
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty())
    return WithHint(QStringLiteral("ismeretlen kapcsoló: ") + Spelled(unknown.first()));
  // An option that takes a value takes the next argument whatever it is, so
  // only the last argument can lack one.
  const QString last = arguments.value(arguments.size() - 1);
  for (const QCommandLineOption* option : {&options.output, &options.table}) {
    for (const QString& name : option->names()) {
      if (last == Spelled(name))
        return WithHint(QStringLiteral("hiányzik a kapcsoló értéke: ") + last);
    }
  }
  // What is left is a value glued to a flag, "--raw=1".
  for (const QString& argument : arguments.mid(1)) {
    // For "--raw=1" the sign is at 5, so the name is the 3 characters from 2, "raw". "--output=x"
    // is passed over, as a glued value is allowed there.
    const qsizetype equals = argument.indexOf(u'=');
    if (!argument.startsWith(QStringLiteral("--")) || equals < 0)
      continue;
    const QString name = argument.mid(2, equals - 2);
    if (!options.output.names().contains(name) && !options.table.names().contains(name))
      return WithHint(QStringLiteral("ez a kapcsoló nem kap értéket: ") + argument);
  }
  // Reached when none of the cases above fits; only here does the parser's own text show.
  return WithHint(QStringLiteral("hibás parancssor: ") + parser.errorText());
}

// Starts from a fresh CommandLine, so options already filled in by ParseCommandLine are dropped
// with the refusal.
CommandLine Refusal(const QString& message) {
  CommandLine line;
  line.request = Request::kError;
  line.text = WithHint(message);
  return line;
}

}  // namespace

// The order of the checks decides what wins. A parse error comes before everything, so `makro
// --help --foo` is an error, while help and version return before the file arguments are looked
// at, so `makro --help a.be b.be` shows the help.
CommandLine ParseCommandLine(const QStringList& arguments) {
  const OptionSet options;
  QCommandLineParser parser;
  for (const QCommandLineOption* option : options.All())
    parser.addOption(*option);

  CommandLine line;
  // parse() only reports failure; process() would print its own message and end the program.
  if (!parser.parse(arguments)) {
    line.request = Request::kError;
    line.text = ParseErrorMessage(parser, arguments, options);
    return line;
  }
  if (parser.isSet(options.help)) {
    line.request = Request::kHelp;
    line.text = HelpText(options);
    return line;
  }
  if (parser.isSet(options.version)) {
    line.request = Request::kVersion;
    // MAKRO_VERSION has to be a macro for a string literal, since it is joined to its neighbours
    // at compile time.
    line.text = QStringLiteral("makro " MAKRO_VERSION "\n");
    return line;
  }

  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1)
    return Refusal(QStringLiteral("túl sok argumentum: ") + positional[1] +
                   QStringLiteral("; egyszerre egy FÁJL dolgozható fel"));
  // An empty `inputPath` means standard input, so without this check `makro ""`, as from an unset
  // variable in a script, would wait for input instead of failing.
  if (!positional.isEmpty() && positional[0].isEmpty())
    return Refusal(QStringLiteral("üres a FÁJL neve"));
  Options& o = line.options;
  if (!positional.isEmpty() && positional[0] != QStringLiteral("-"))
    o.inputPath = positional[0];
  if (parser.isSet(options.output)) {
    o.outputPath = parser.value(options.output);
    // Must come before "-" is turned into an empty path, or a request for standard output would be
    // refused as an empty name.
    if (o.outputPath.isEmpty())
      return Refusal(QStringLiteral("üres fájlnév: --output"));
    if (o.outputPath == QStringLiteral("-"))
      o.outputPath.clear();
  }
  // "-" has no special meaning here: it is kept as the path. An empty `tablePath` means no table
  // was asked for, so an empty value cannot be let through.
  if (parser.isSet(options.table)) {
    o.tablePath = parser.value(options.table);
    if (o.tablePath.isEmpty())
      return Refusal(QStringLiteral("üres fájlnév: --table"));
  }
  // The flags are copied as given; no combination of them is refused here.
  o.collectOnly = parser.isSet(options.collectOnly);
  o.raw = parser.isSet(options.raw);
  o.trace = parser.isSet(options.trace);
  o.explain = parser.isSet(options.explain);
  return line;
}

}  // namespace makro::cli
