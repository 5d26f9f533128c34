/*
 * Checks a link against a fixed set of forms, hands an accepted one to the virtual Launch and
 * records the request either way. OpenUrl drives this: CheckUrl gives an empty text for a link
 * that may be opened, else the reason, which goes into the warning and the record. Launch gets the
 * link as it came, while the log and the record get the text made by Printable.
 */
#include "engine/links/url_opener.h"

#include <array>
#include <cctype>

#include "engine/event_recorder.h"
#include "engine/log.h"

namespace engine {

namespace {

struct Scheme {
  std::string_view prefix;  // lower case, with the "//"
  bool needsHost;
};
constexpr std::array<Scheme, 4> SCHEMES{{
    {"https://", true},
    {"http://", true},
    {"market://", false},
    {"itms-apps://", false},
}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The link as it may appear in a log line: printable ASCII, others as \xNN, shortened.
std::string Printable(std::string_view url) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // The limit counts bytes of the link, not of the output, where one byte can take four
  // characters: 0xC3 becomes "\xC3" from its high half 12 and low half 3.
  for (unsigned char c : url.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  if (url.size() > 200) out += "...";
  return out;
}

// An AppStream component id: reverse-DNS parts of letters, digits, '_' and '-', at
// least two, optionally ending in ".desktop".
bool IsAppStreamId(std::string_view id) {
  if (id.empty() || id.size() > 255) return false;
  int parts = 0;
  // True while the next character would begin a part. It catches empty parts: "org..x" fails at
  // the second dot and "org." at the final check, while "org.tallos.Tallos" ends with three parts.
  bool start = true;
  for (char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (c == '.') {
      if (start) return false;
      start = true;
      continue;
    }
    if (!letter && !digit && c != '_' && c != '-') return false;
    if (start) ++parts;
    start = false;
  }
  return !start && parts >= 2;
}

}  // namespace

std::string UrlOpener::CheckUrl(std::string_view url) {
  if (url.empty()) return "the link is empty";
  if (url.size() > MAX_URL_LENGTH) return "the link is longer than 2048 characters";
  // Read as unsigned: where char is signed, a byte from 0x80 up would be negative and be reported
  // as a control character.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return "the link holds a control character";
    if (c == ' ') return "the link holds a space";
    if (c >= 0x80) return "the link holds a non-ASCII byte";
    if (c == '\\') return "the link holds a backslash";
  }
  for (const Scheme& scheme : SCHEMES) {
    if (!StartsWithNoCase(url, scheme.prefix)) continue;
    const std::string_view rest = url.substr(scheme.prefix.size());
    if (rest.empty()) return "the link has nothing after its scheme";
    if (scheme.needsHost) {
      const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
      if (host.empty() || host.front() == '.' || host.front() == ':' || host.front() == '@') {
        return "the link has no host";
      }
    }
    return {};
  }
  if (StartsWithNoCase(url, "appstream:")) {
    std::string_view id = url.substr(std::string_view("appstream:").size());
    if (id.starts_with("//")) id.remove_prefix(2);
    if (!IsAppStreamId(id)) return "an appstream link names a software id and nothing else";
    return {};
  }
  return "only http, https, market, itms-apps and appstream links are opened";
}

bool UrlOpener::OpenUrl(std::string_view url, std::string_view via) {
  // Built before the check so that refused links are recorded as well.
  nlohmann::json entry{{"action", "open"}, {"url", Printable(url)}, {"via", std::string(via)}};
  const std::string problem = CheckUrl(url);
  if (!problem.empty()) {
    Log::Warning("[UrlOpener] OpenUrl: refused to open a link: " + problem +
                 ". Detail=" + Printable(url));
    entry["result"] = "refused";
    entry["reason"] = problem;
    EventRecorder::Record("links", std::move(entry));
    return false;
  }
  const bool opened = Launch(std::string(url));
  if (!opened) {
    Log::Error("[UrlOpener] OpenUrl: the system could not open the link. Detail=" + Printable(url));
  }
  entry["result"] = opened ? "opened" : "failed";
  EventRecorder::Record("links", std::move(entry));
  return opened;
}

bool UrlOpener::Launch(const std::string&) {
  return true;
}

}  // namespace engine
