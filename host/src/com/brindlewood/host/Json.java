// A small, strict JSON reader for the host settings: objects, arrays, strings, numbers, booleans
// and null, into maps, lists, strings, doubles and booleans. Anything else (a duplicate key, a
// number outside JSON's grammar, an unknown escape, nesting deeper than MAX_DEPTH) is an error
// naming where. A UTF-8 byte-order mark before the value is skipped.
package com.brindlewood.host;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;

final class Json {
  /** Objects and arrays nest at most this deep; settings need two levels. */
  static final int MAX_DEPTH = 16;

  private static final Pattern NUMBER =
      Pattern.compile("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?");

  private final String text;
  private int at;
  private int depth;

  private Json(String text) {
    this.text = text;
  }

  static Object parse(String text) {
    Json reader = new Json(text);
    if (text.startsWith("\uFEFF")) reader.at = 1;
    Object value = reader.value();
    reader.space();
    if (reader.at != text.length()) throw reader.error("unexpected text after the value");
    return value;
  }

  /** Writes a list of lists of strings as a JSON array of arrays. */
  static String arrays(List<List<String>> rows) {
    StringBuilder out = new StringBuilder("[");
    for (int i = 0; i < rows.size(); ++i) {
      if (i > 0) out.append(',');
      out.append('[');
      List<String> row = rows.get(i);
      for (int j = 0; j < row.size(); ++j) {
        if (j > 0) out.append(',');
        quote(out, row.get(j));
      }
      out.append(']');
    }
    return out.append(']').toString();
  }

  private static void quote(StringBuilder out, String s) {
    out.append('"');
    for (int i = 0; i < s.length(); ++i) {
      char c = s.charAt(i);
      if (c == '"' || c == '\\') out.append('\\').append(c);
      else if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
      else out.append(c);
    }
    out.append('"');
  }

  private IllegalArgumentException error(String what) {
    return new IllegalArgumentException(what + " at offset " + at);
  }

  private void space() {
    while (at < text.length() && Character.isWhitespace(text.charAt(at))) ++at;
  }

  private Object value() {
    space();
    if (at >= text.length()) throw error("missing value");
    char c = text.charAt(at);
    if (c == '{' || c == '[') {
      if (depth == MAX_DEPTH) throw error("nesting deeper than " + MAX_DEPTH + " levels");
      ++depth;
      Object nested = c == '{' ? object() : array();
      --depth;
      return nested;
    }
    if (c == '"') return string();
    if (text.startsWith("true", at)) {
      at += 4;
      return Boolean.TRUE;
    }
    if (text.startsWith("false", at)) {
      at += 5;
      return Boolean.FALSE;
    }
    if (text.startsWith("null", at)) {
      at += 4;
      return null;
    }
    return number();
  }

  private Map<String, Object> object() {
    Map<String, Object> out = new LinkedHashMap<>();
    ++at;
    space();
    if (at < text.length() && text.charAt(at) == '}') {
      ++at;
      return out;
    }
    while (true) {
      space();
      if (at >= text.length() || text.charAt(at) != '"') throw error("expected a key");
      final int keyAt = at;
      String key = string();
      if (out.containsKey(key)) {
        at = keyAt;
        throw error("duplicate key \"" + key + "\"");
      }
      space();
      if (at >= text.length() || text.charAt(at) != ':') throw error("expected ':'");
      ++at;
      out.put(key, value());
      space();
      if (at < text.length() && text.charAt(at) == ',') {
        ++at;
        continue;
      }
      if (at < text.length() && text.charAt(at) == '}') {
        ++at;
        return out;
      }
      throw error("expected ',' or '}'");
    }
  }

  private List<Object> array() {
    List<Object> out = new ArrayList<>();
    ++at;
    space();
    if (at < text.length() && text.charAt(at) == ']') {
      ++at;
      return out;
    }
    while (true) {
      out.add(value());
      space();
      if (at < text.length() && text.charAt(at) == ',') {
        ++at;
        continue;
      }
      if (at < text.length() && text.charAt(at) == ']') {
        ++at;
        return out;
      }
      throw error("expected ',' or ']'");
    }
  }

  private String string() {
    StringBuilder out = new StringBuilder();
    ++at;
    while (at < text.length()) {
      char c = text.charAt(at++);
      if (c == '"') return out.toString();
      if (c != '\\') {
        out.append(c);
        continue;
      }
      if (at >= text.length()) break;
      char e = text.charAt(at++);
      switch (e) {
        case 'n': out.append('\n'); break;
        case 't': out.append('\t'); break;
        case 'r': out.append('\r'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'u':
          if (at + 4 > text.length()) throw error("short \\u escape");
          int unit = 0;
          for (int k = 0; k < 4; ++k) {
            int digit = Character.digit(text.charAt(at + k), 16);
            if (digit < 0) throw error("bad \\u escape");
            unit = unit * 16 + digit;
          }
          out.append((char) unit);
          at += 4;
          break;
        case '"': case '\\': case '/': out.append(e); break;
        default:
          at -= 2;
          throw error("unknown escape \\" + e);
      }
    }
    throw error("unterminated string");
  }

  private Double number() {
    int start = at;
    while (at < text.length() && "+-0123456789.eE".indexOf(text.charAt(at)) >= 0) ++at;
    if (start == at) throw error("unexpected character");
    if (!NUMBER.matcher(text.substring(start, at)).matches()) {
      at = start;
      throw error("bad number");
    }
    try {
      double d = Double.parseDouble(text.substring(start, at));
      if (Double.isNaN(d) || Double.isInfinite(d)) throw error("number out of range");
      return d;
    } catch (NumberFormatException ex) {
      at = start;
      throw error("bad number");
    }
  }
}
