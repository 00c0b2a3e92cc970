// The JPEG reader's decoding: libjpeg-turbo decodes through the libjpeg API.
// libjpeg reports a fatal error by calling error_exit, which must not
// return; ours jumps back with longjmp. Each function that sets the jump
// point holds no object with a destructor, so that the jump skips none.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it, and jerror.h the
// configuration jpeglib.h reads.
#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "jpeg_detail.h"
#include "jpeg_orientation.h"
#include "jpeg_reader.h"

namespace pixelvane {

namespace {

using jpeg_detail::JpegCause;
using jpeg_detail::JpegCode;
using jpeg_detail::JpegFacts;
using jpeg_detail::JpegHead;

// Bytes read from the stream at a time once the head has been given.
constexpr std::size_t kInputBytes = std::size_t{64} << 10;

// The warnings that mean the coded data is damaged: libjpeg goes on with
// made-up samples, the program refuses the picture.
bool damages(int warning) {
  switch (warning) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_HIT_MARKER:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

// One decoding, with the managers libjpeg calls back into; libjpeg's
// client_data points back to it.
struct Session {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  bool created = false;
  // Why the decoding stopped: the input ended, or libjpeg's message code.
  bool ended = false;
  int error = 0;
  std::array<char, JMSG_LENGTH_MAX> message{};

  const JpegHead* head = nullptr;
  ForwardReader* reader = nullptr;
  // The scans the picture may have for its size.
  int mostScans = LoadOptions{}.maxJpegScans;
  // The decoder's working memory beside the coefficients.
  std::size_t decoderMemory = LoadOptions{}.maxDecoderMemory;
  std::vector<JOCTET> input;
  // Stored rows when they cannot be decoded straight into the picture: one,
  // or a band of them for a quarter turn (jpeg_detail::bandRowsFor).
  std::vector<Pixel> band;
  std::size_t bandRows = 1;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

Session& sessionOf(j_common_ptr cinfo) { return *static_cast<Session*>(cinfo->client_data); }

[[noreturn]] void stop(Session& s) { std::longjmp(s.jump, 1); }

void exitOnError(j_common_ptr cinfo) {
  Session& s = sessionOf(cinfo);
  s.error = cinfo->err->msg_code;
  cinfo->err->format_message(cinfo, s.message.data());
  stop(s);
}

void emitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  Session& s = sessionOf(cinfo);
  if (!damages(cinfo->err->msg_code)) return;
  s.error = cinfo->err->msg_code;
  cinfo->err->format_message(cinfo, s.message.data());
  stop(s);
}

void initSource(j_decompress_ptr cinfo) {
  Session& s = *static_cast<Session*>(cinfo->client_data);
  cinfo->src->next_input_byte = s.head->bytes.data();
  cinfo->src->bytes_in_buffer = s.head->bytes.size();
}

boolean fillInput(j_decompress_ptr cinfo) {
  Session& s = *static_cast<Session*>(cinfo->client_data);
  const std::size_t got = s.reader->read(s.input.data(), s.input.size());
  if (got == 0) {
    s.ended = true;
    stop(s);
  }
  cinfo->src->next_input_byte = s.input.data();
  cinfo->src->bytes_in_buffer = got;
  return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  while (count > 0 && static_cast<std::size_t>(count) > src->bytes_in_buffer) {
    count -= static_cast<long>(src->bytes_in_buffer);
    src->bytes_in_buffer = 0;
    fillInput(cinfo);
  }
  if (count > 0) {
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

void termSource(j_decompress_ptr /*cinfo*/) {}

// Called between the decoder's steps: a file of more scans than its size
// allows is refused at the first row of the scan past them, before it costs
// a pass over every block for each.
void watchScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  Session& s = sessionOf(cinfo);
  if (d->input_scan_number > s.mostScans) {
    s.error = -1;
    stop(s);
  }
}

// The coefficients that a file of several scans keeps for the whole picture:
// 64 of 2 bytes a block, each component's blocks rounded up to its sampling.
std::size_t coefficientBytes(const jpeg_decompress_struct& cinfo) {
  std::size_t bytes = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    const auto roundUp = [](std::size_t blocks, int factor) {
      const auto f = static_cast<std::size_t>(std::max(factor, 1));
      return (blocks + f - 1) / f * f;
    };
    const std::size_t across = roundUp(comp.width_in_blocks, comp.h_samp_factor);
    const std::size_t down = roundUp(comp.height_in_blocks, comp.v_samp_factor);
    bytes += across * down * sizeof(JBLOCK);
  }
  return bytes;
}

// Sets up the decoder and reads the header; no C++ object lives here.
bool startDecoder(Session& s) {
  if (setjmp(s.jump) != 0) return false;
  s.cinfo.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = exitOnError;
  s.errors.emit_message = emitMessage;
  s.cinfo.client_data = &s;
  jpeg_create_decompress(&s.cinfo);
  s.created = true;
  s.source.init_source = initSource;
  s.source.fill_input_buffer = fillInput;
  s.source.skip_input_data = skipInput;
  s.source.resync_to_restart = jpeg_resync_to_restart;
  s.source.term_source = termSource;
  s.cinfo.src = &s.source;
  s.progress.progress_monitor = watchScans;
  s.cinfo.progress = &s.progress;
  jpeg_read_header(&s.cinfo, TRUE);
  s.cinfo.mem->max_memory_to_use = static_cast<long>(s.decoderMemory + coefficientBytes(s.cinfo));
  const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  s.cinfo.dct_method = JDCT_ISLOW;
  s.cinfo.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&s.cinfo);
  return true;
}

// The picture's values from what libjpeg gives: Alpha 0 after RGBX, RGB from
// CMYK (the samples of Adobe files inverted first).
void finishPixels(std::span<Pixel> pixels, bool cmyk, bool inverted) {
  if (!cmyk) {
    clearAlpha(pixels);
    return;
  }
  const unsigned flip = inverted ? 255U : 0U;
  for (Pixel& p : pixels) {
    const unsigned k = 255U - (p.alpha ^ flip);
    const auto mix = [k](unsigned sample) {
      const unsigned t = sample * k + 128U;
      return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
    };
    p = Pixel{mix(255U - (p.red ^ flip)), mix(255U - (p.green ^ flip)), mix(255U - (p.blue ^ flip)),
              0};
  }
}

// The most rows asked of libjpeg in one call: it gives as many as its
// buffers hold, up to the count asked, and each call has a cost of its own.
constexpr std::size_t kRowsPerCall = 16;

// Decodes the next `count` rows of `width` pixels into `rows`, one after
// the other, and finishes their pixels; false where libjpeg gives none. A
// libjpeg error jumps past it, so no C++ object with a destructor lives
// here.
bool readRows(jpeg_decompress_struct& cinfo, Pixel* rows, std::size_t count, std::size_t width,
              bool cmyk, bool inverted) {
  for (std::size_t done = 0; done < count;) {
    std::array<JSAMPROW, kRowsPerCall> pointers{};
    const std::size_t asked = std::min(count - done, kRowsPerCall);
    for (std::size_t k = 0; k < asked; ++k) {
      pointers[k] = reinterpret_cast<JSAMPROW>(rows + (done + k) * width);
    }
    const JDIMENSION given =
        jpeg_read_scanlines(&cinfo, pointers.data(), static_cast<JDIMENSION>(asked));
    if (given == 0) return false;
    finishPixels({rows + done * width, given * width}, cmyk, inverted);
    done += given;
  }
  return true;
}

// Decodes every row into the picture and reads the file to its end; no C++
// object lives here.
bool decodeRows(Session& s, Picture& picture, Orientation orientation) {
  if (setjmp(s.jump) != 0) return false;
  jpeg_decompress_struct& cinfo = s.cinfo;
  const std::size_t width = cinfo.output_width;
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  const bool straight = orientation == Orientation::Upright;
  Pixel* const first = picture.pixels().data();
  if (straight) {
    if (!readRows(cinfo, first, cinfo.output_height, width, cmyk, inverted)) return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION y = cinfo.output_scanline;
    const JDIMENSION count =
        static_cast<JDIMENSION>(std::min<std::size_t>(s.bandRows, cinfo.output_height - y));
    if (!readRows(cinfo, s.band.data(), count, width, cmyk, inverted)) return false;
    jpeg_detail::placeRows(picture, orientation, y, count, s.band.data(), cinfo.output_width,
                           cinfo.output_height);
  }
  // The rest of the file up to EOI, which proves it whole.
  jpeg_finish_decompress(&cinfo);
  return true;
}

JpegCode codeFor(const Session& s, JpegFacts& facts) {
  if (s.ended) return JpegCause::Truncated;
  switch (s.error) {
    case -1:
      if (s.mostScans < facts.maxScans) {
        facts.mostScans = s.mostScans;
        return LoadCode::TooLarge;
      }
      facts.detail = "more than " + std::to_string(facts.maxScans) + " scans";
      return JpegCause::Broken;
    case JERR_OUT_OF_MEMORY:
      return LoadCode::OutOfMemory;
    case JERR_NO_BACKING_STORE:
    case JERR_TFILE_CREATE:
      facts.overDecoderMemory = true;
      return LoadCode::TooLarge;
    case JERR_BAD_PRECISION:
      return JpegCause::TwelveBit;
    case JERR_EMPTY_IMAGE:
      return LoadCode::BadSize;
    default:
      facts.detail = s.message.data();
      return JpegCause::Broken;
  }
}

// The decoder, set up and past the header, with its rows still to come; or
// why it could not be set up.
JpegCode startSession(ForwardReader& source, const JpegHead& head, JpegFacts& facts,
                      std::unique_ptr<Session>& session) {
  session = std::make_unique<Session>();
  Session& s = *session;
  s.head = &head;
  s.reader = &source;
  s.mostScans = jpeg_detail::mostScans(facts);
  s.decoderMemory = facts.decoderMemory;
  s.input.resize(kInputBytes);
  if (!startDecoder(s)) return codeFor(s, facts);
  // The decoder's own view of the size, which the head has checked.
  if (s.cinfo.output_width != facts.frame.width || s.cinfo.output_height != facts.frame.height) {
    facts.detail = "a frame size the decoder reads otherwise";
    return JpegCause::Broken;
  }
  return LoadCode::Complete;
}

// Decodes the rows of a started session into a new picture, upright.
JpegCode decodePicture(Session& s, const JpegHead& head, JpegFacts& facts, Picture& picture) {
  const Orientation orientation = head.orientation;
  std::optional<Picture> made =
      Picture::unfilled(static_cast<int>(jpeg_detail::uprightWidth(facts, orientation)),
                        static_cast<int>(jpeg_detail::uprightHeight(facts, orientation)));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  if (orientation != Orientation::Upright) {
    s.bandRows = jpeg_detail::bandRowsFor(orientation, facts.frame.width);
    s.band.resize(s.bandRows * facts.frame.width);
  }
  if (!decodeRows(s, picture, orientation)) return codeFor(s, facts);
  return LoadCode::Complete;
}

// The next rows of an upright picture, straight into `rows`, and with the
// last of them the rest of the file up to EOI; no C++ object lives here.
bool decodeNextRows(Session& s, Pixel* rows, std::size_t count) {
  if (setjmp(s.jump) != 0) return false;
  jpeg_decompress_struct& cinfo = s.cinfo;
  const std::size_t width = cinfo.output_width;
  const bool cmyk = cinfo.out_color_space == JCS_CMYK;
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  if (!readRows(cinfo, rows, count, width, cmyk, inverted)) return false;
  if (cinfo.output_scanline == cinfo.output_height) jpeg_finish_decompress(&cinfo);
  return true;
}

// An upright JPEG's rows, from the session the head was checked with.
class JpegRows final : public RowSource {
 public:
  JpegRows(std::unique_ptr<Session> session, std::unique_ptr<JpegHead> head, JpegFacts facts,
           const LoadOptions& options)
      : session_(std::move(session)),
        head_(std::move(head)),
        facts_(std::move(facts)),
        options_(options) {}

  int width() const override { return static_cast<int>(facts_.frame.width); }
  int height() const override { return static_cast<int>(facts_.frame.height); }
  bool mayHaveAlpha() const override { return false; }
  // libjpeg decodes a photo's rows in about half the time their script
  // takes to write.
  bool decodesFast() const override { return true; }

  bool decodeRows(std::span<Pixel> rows) override {
    const std::size_t count = rows.size() / facts_.frame.width;
    if (code_ != LoadCode::Complete) return false;
    if (count > session_->cinfo.output_height - session_->cinfo.output_scanline) {
      facts_.detail = "more rows asked for than the picture has";
      code_ = JpegCause::Broken;
      return false;
    }
    if (decodeNextRows(*session_, rows.data(), count)) return true;
    code_ = codeFor(*session_, facts_);
    return false;
  }

  // Starts a new decoding of the same regular file from its first byte: a
  // JPEG cannot be decoded from the middle, so a first pass over its rows
  // reads them in order (decodeRowsAt() stays false). The head is read and
  // checked again, as the file may have changed since.
  bool restart() override;

  void noteChanged() override {
    facts_.detail = kChanged;
    code_ = JpegCause::Broken;
  }

  LoadResult failure() const override {
    return finishLoad(
        PictureFormat::Jpeg, options_, [this](Picture&) { return code_; },
        [this](JpegCode code) {
          JpegFacts facts = facts_;
          facts.result = code;
          return jpeg_detail::reasonText(facts);
        });
  }

  LoadResult readWhole() override {
    // Rows that failed, or a restart that left no decoder, tell why.
    if (!session_ || code_ != LoadCode::Complete) return failure();
    wholeRead_ = true;
    return finishLoad(
        PictureFormat::Jpeg, options_,
        [this](Picture& picture) { return decodePicture(*session_, *head_, facts_, picture); },
        [this](JpegCode code) {
          facts_.result = code;
          return jpeg_detail::reasonText(facts_);
        });
  }

 private:
  std::unique_ptr<Session> session_;
  std::unique_ptr<JpegHead> head_;  // the decoder reads its bytes first
  JpegFacts facts_;
  LoadOptions options_;
  JpegCode code_ = LoadCode::Complete;
  bool wholeRead_ = false;

  static constexpr const char* kChanged =
      "the file changed while it was read: its rows, decoded twice, differed the second time";
};

bool JpegRows::restart() {
  if (code_ != LoadCode::Complete) return false;
  // A stream (a pipe) cannot be read again.
  ForwardReader& source = *session_->reader;
  if (source.file() == nullptr) return false;
  // Nothing decoded yet: the rows are already at their top.
  if (session_->cinfo.output_scanline == 0 && !wholeRead_) return true;
  // The old decoder ends before the file is read again.
  session_.reset();
  if (!source.rewind()) {
    facts_.detail = "the file could not be read again from its start";
    code_ = JpegCause::Broken;
    return false;
  }
  JpegFacts facts;
  facts.maxPixels = facts_.maxPixels;
  facts.decoderMemory = facts_.decoderMemory;
  facts.maxScans = facts_.maxScans;
  facts.maxScanPixels = facts_.maxScanPixels;
  auto head = std::make_unique<JpegHead>();
  JpegCode problem = jpeg_detail::readHead(source, *head, facts);
  if (problem == LoadCode::Complete &&
      (facts.frame.width != facts_.frame.width || facts.frame.height != facts_.frame.height ||
       head->orientation != head_->orientation)) {
    facts.detail = kChanged;
    problem = JpegCause::Broken;
  }
  std::unique_ptr<Session> session;
  if (problem == LoadCode::Complete) problem = startSession(source, *head, facts, session);
  facts_ = std::move(facts);
  if (problem != LoadCode::Complete) {
    code_ = problem;
    return false;
  }
  session_ = std::move(session);
  head_ = std::move(head);
  wholeRead_ = false;
  return true;
}

}  // namespace

JpegCode jpeg_detail::decodeWithCodec(ForwardReader& source, const JpegHead& head, JpegFacts& facts,
                                      Picture& picture) {
  std::unique_ptr<Session> session;
  if (const JpegCode problem = startSession(source, head, facts, session);
      problem != LoadCode::Complete) {
    return problem;
  }
  return decodePicture(*session, head, facts, picture);
}

JpegCode jpeg_detail::startRows(ForwardReader& source, std::unique_ptr<JpegHead>& head,
                                JpegFacts& facts, const LoadOptions& options,
                                std::unique_ptr<RowSource>& rows) {
  std::unique_ptr<Session> session;
  if (const JpegCode problem = startSession(source, *head, facts, session);
      problem != LoadCode::Complete) {
    return problem;
  }
  rows = std::make_unique<JpegRows>(std::move(session), std::move(head), facts, options);
  return LoadCode::Complete;
}

}  // namespace pixelvane
