// px-sdp: reads SDP session descriptions with the px_parser_sdp library, as a
// host program does, and shows what the library reports.
#include "build_command.h"
#include "commands.h"
#include "diagnostics.h"
#include "rewrite.h"
#include "rtsp_fetch.h"
#include "tool_error.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <new>

namespace {

// Shown under the help of the program and of each command. The numbers must agree with the kExit
// constants returned, and 4294967295 is kMaxInputBytes written out.
const char kExitCodes[] =
    "\nExit status:\n"
    "  0  success\n"
    "  1  rejected input: empty, not a session description, larger than 4294967295\n"
    "     bytes, no such track or media section, no codec configuration, or a\n"
    "     description the encoder cannot write (check: any file rejected)\n"
    "  2  usage error, a file that cannot be opened, read or written, or a server\n"
    "     that cannot be reached or does not answer with a description\n";

const char kInputHelp[] =
    "SDP file to read; - reads stdin; rtsp://[USER:PASSWORD@]HOST[:PORT]/PATH "
    "asks the server (DESCRIBE)";

} // namespace

// Declares the commands, parses the arguments once, hands on the settings that commands share, and
// runs the one command chosen. CLI11 keeps references to the variables bound to options, so these
// are declared out here, where they outlive the parse.
int main(int argc, char** argv) {
  using namespace pxtool;
  CLI::App app{"px-sdp: reads SDP session descriptions (RFC 4566) with the px_parser_sdp "
               "library and shows what it reports.",
               "px-sdp"};
  // CLI11 reports this flag, like --help, by throwing from parse, so it ends in the ParseError
  // handler below with a status of 0.
  app.set_version_flag("--version", std::function<std::string()>(VersionText),
                       "Print the tool's and the library's version and exit");
  // Exactly one command: none, or two, is a parse error.
  app.require_subcommand(1);
  app.footer(kExitCodes);

  // Shared by show, json and rewrite, which is possible because a single command runs.
  std::string input;
  CLI::App* show = app.add_subcommand("show", "Print a readable report of everything the "
                                              "decoder reports, with the codec configuration");
  // The empty type name keeps CLI11 from printing a type label beside FILE in the help.
  show->add_option("FILE", input, kInputHelp)->required()->type_name("");
  // One set of values for all commands that may ask a server; it is handed on after the parse,
  // whichever command filled it.
  FetchOptions fetch;
  AddFetchOptions(*show, fetch);
  show->footer(kExitCodes);

  CLI::App* json = app.add_subcommand("json", "Print the same content as one JSON document "
                                              "(schema in docs/px-sdp.md)");
  json->add_option("FILE", input, kInputHelp)->required()->type_name("");
  AddFetchOptions(*json, fetch);
  json->footer(kExitCodes);

  // The path is bound straight to config, the other options to plain variables that are copied
  // only when given. Thus "--media 0" can be told from no --media at all, though both leave
  // mediaIndex at 0.
  ConfigOptions config;
  int32_t trackId = 0;
  uint32_t mediaIndex = 0;
  std::string output;
  CLI::App* cfg = app.add_subcommand(
      "config", "Write the raw codec configuration bytes of one media section (Annex B "
                "parameter sets for H.264/H.265, decoder configuration for MPEG-4); default: "
                "the first section that has one");
  cfg->add_option("FILE", config.path, kInputHelp)->required()->type_name("");
  CLI::Option* trackOpt =
      cfg->add_option("--track", trackId, "The section whose track id (a=control ...=N) is N");
  CLI::Option* mediaOpt =
      cfg->add_option("--media", mediaIndex, "The section at 0-based position INDEX");
  // Works in both directions: giving --track and --media together is a parse error, in either
  // order.
  trackOpt->excludes(mediaOpt);
  mediaOpt->type_name("INDEX");
  trackOpt->type_name("N");
  CLI::Option* outOpt =
      cfg->add_option("-o,--output", output,
                      "Write to OUT (- for stdout) instead of stdout; without it, "
                      "stdout must not be a terminal");
  outOpt->type_name("OUT");
  AddFetchOptions(*cfg, fetch);
  cfg->footer(kExitCodes);

  // The lists of ports and attribute names are filled by the parser itself; the two addresses go
  // through strings of their own and are copied only when their option was given.
  RewriteEdits edits;
  std::string connection;
  std::string originAddress;
  CLI::App* rewrite = app.add_subcommand(
      "rewrite", "Parse the description on an encoder, make the edits given, and print the "
                 "text the library's writer writes of it");
  rewrite->add_option("FILE", input, kInputHelp)->required()->type_name("");
  CLI::Option* connectionOpt = rewrite->add_option(
      "--connection", connection,
      "Set the session's c= address to ADDR (IP6 when it has a colon, else IP4), and that of "
      "every section with a c= line of its own; a line's TTL and number of addresses stay only "
      "when ADDR is a multicast group of the line's address type");
  connectionOpt->type_name("ADDR");
  // A list option would otherwise go on taking the words after its first value, where FILE may
  // stand. With extra arguments off, each use takes one value: "--port 0=5004 --port 1=5006" gives
  // two entries.
  rewrite
      ->add_option("--port", edits.ports,
                   "Set the port of the media section at 0-based position INDEX (repeatable)")
      ->type_name("INDEX=PORT")
      ->allow_extra_args(false);
  // Takes one value at each use for the same reason as --port.
  rewrite
      ->add_option("--remove-attribute", edits.removeAttribute,
                   "Remove every a= line named NAME (case ignored), at session level and in "
                   "every section (repeatable)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  CLI::Option* originOpt =
      rewrite->add_option("--origin-address", originAddress,
                          "Set the o= address to ADDR (IP6 when it has a colon, else IP4)");
  originOpt->type_name("ADDR");
  // A gateway forwards what receivers play: FFmpeg and GStreamer read the
  // faults that cameras send, so a rewrite that refused them would forward
  // nothing where the receiver would have played every stream.
  bool strict = false;
  rewrite->add_flag("--strict", strict,
                    "Reject a description with a fault (as the other commands do without "
                    "--tolerant) instead of reading it tolerantly");
  AddFetchOptions(*rewrite, fetch);
  // Starts as a std::string because two character arrays cannot be joined with +.
  rewrite->footer(std::string("\nAny edit renews the origin's session version. A description\n"
                              "without o= line is written with the placeholder origin\n"
                              "o=- 0 0 IN IP4 127.0.0.1 (the address that of --origin-address\n"
                              "when given), and a note says so.\n") +
                  kExitCodes);

  std::string buildInput;
  CLI::App* build = app.add_subcommand(
      "build", "Build a description from a JSON document of the json command's schema through "
               "the library's encoder, and print the text its writer writes");
  build->add_option("FILE", buildInput, "JSON file to read; - reads stdin")
      ->required()
      ->type_name("");
  // build gets no fetch options and no --tolerant of its own, as it reads a JSON file and not a
  // description.
  build->footer(kExitCodes);

  CheckOptions check;
  CLI::App* chk = app.add_subcommand(
      "check", "Parse many files (directories recursively, in sorted order), print one line per "
               "rejected file and a summary");
  chk->add_option("PATH", check.paths, "Files and directories; in directories only *.sdp files")
      ->required()
      ->type_name("");
  chk->add_flag("--all-files", check.allFiles, "In directories, check every file, not only *.sdp");
  chk->add_flag("--warnings", check.warnings,
                "Also print each warning of each file: a line skipped, read with a default or "
                "read tolerantly");
  AddFetchOptions(*chk, fetch);
  chk->footer(kExitCodes);

  // Every command that parses a description can read it tolerantly; the
  // flag goes before the command or among its own arguments.
  bool tolerant = false;
  const char* tolerantHelp = "Read the faults that real senders make as the leading RTSP "
                             "clients do (each noted as a warning) instead of rejecting the text";
  // Bound to the same variable as the commands' flags below. A flag that is not given leaves the
  // variable alone, so either place is enough.
  app.add_flag("--tolerant", tolerant, tolerantHelp);
  for (CLI::App* command : {show, json, cfg, rewrite, chk})
    command->add_flag("--tolerant", tolerant, tolerantHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, version or error text and returns 0 for the first two. CLI11's
    // other codes are all turned into kExitUsage, so that they cannot be confused with the
    // statuses in the table.
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  // Has to come after the parse and before any command: the Run functions are not passed these
  // values.
  SetFetchOptions(fetch);

  // rewrite reads tolerantly unless --strict; --strict wins over --tolerant.
  SetTolerantParsing(*rewrite ? !strict : tolerant);
  // Handlers are tried from the top, so RejectedText stands before the general ones; otherwise its
  // line would get the "px-sdp: " prefix.
  try {
    if (*show) return RunShow(input);
    if (*json) return RunJson(input);
    if (*rewrite) {
      // An option tests true once it was given on the command line, whatever its value.
      if (*connectionOpt) edits.connection = connection;
      if (*originOpt) edits.originAddress = originAddress;
      return RunRewrite(input, edits);
    }
    if (*chk) return RunCheck(check);
    if (*build) return RunBuild(buildInput);
    if (*cfg) {
      if (*trackOpt) config.trackId = trackId;
      if (*mediaOpt) config.mediaIndex = mediaIndex;
      if (*outOpt) config.output = output;
      return RunConfig(config);
    }
  } catch (const RejectedText& e) {
    // The line check prints for the file, as it stands.
    std::fprintf(stderr, "%s\n", e.what());
    return e.ExitCode();
  } catch (const ToolError& e) {
    std::fprintf(stderr, "px-sdp: %s\n", e.what());
    return e.ExitCode();
  } catch (const std::bad_alloc&) {
    // A fixed text, since what() of bad_alloc differs between standard libraries.
    std::fprintf(stderr, "px-sdp: out of memory\n");
    return kExitUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "px-sdp: %s\n", e.what());
    return kExitUsage;
  }
  // With one command required, this is reached only by a command that has no branch above; it then
  // ends as an error and not as a silent success.
  return kExitUsage;
}
