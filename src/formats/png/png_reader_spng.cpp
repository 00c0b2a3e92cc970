// The PNG reader's decoding: libspng decodes, row by row, straight into the
// picture.
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "png_detail.h"
#include "png_reader.h"

namespace pixelvane {

namespace {

using png_detail::PngCause;
using png_detail::PngCode;
using png_detail::PngFacts;
using png_detail::PngHeader;

// What libspng reads from: the head the reader has checked already, then
// the rest of the stream's chunks, less those left out (isLeftOut), so that
// libspng never keeps or inflates one of them.
struct Input {
  std::array<std::uint8_t, png_detail::kHeadBytes> head{};
  std::size_t headAt = 0;
  ForwardReader* source = nullptr;
  // The length and type of the chunk being passed on, while libspng has not
  // had all of them, and how many of its data and CRC bytes are still to come.
  std::array<std::uint8_t, png_detail::kChunkHeadBytes> chunkHead{};
  std::size_t chunkHeadAt = chunkHead.size();
  std::uint64_t chunkLeft = 0;
  // The last bytes libspng asked for, newest last: they tell whether it
  // read IEND's CRC.
  std::array<std::uint8_t, 12> tail{};

  void remember(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t kept = std::min(count, tail.size());
    std::copy(tail.begin() + static_cast<std::ptrdiff_t>(kept), tail.end(), tail.begin());
    std::copy_n(bytes + count - kept, kept, tail.end() - static_cast<std::ptrdiff_t>(kept));
  }

  // Reads the next chunk that is passed on, skipping those left out. False
  // when the stream ends first: a chunk left out whose announced length runs
  // past the end is a file cut short, as any other chunk would be.
  bool nextChunk() {
    for (;;) {
      if (source->read(chunkHead.data(), chunkHead.size()) < chunkHead.size()) return false;
      const std::uint64_t rest =
          std::uint64_t{png_detail::readU32(chunkHead.data())} + png_detail::kChunkCrcBytes;
      if (!png_detail::isLeftOut(chunkHead.data())) {
        chunkHeadAt = 0;
        chunkLeft = rest;
        return true;
      }
      source->skipTo(source->offset() + rest);
    }
  }

  // Copies `length` bytes of what libspng reads to `out`; false when the
  // stream ends first.
  bool fill(std::uint8_t* out, std::size_t length) {
    const std::size_t fromHead = std::min(length, head.size() - headAt);
    std::copy_n(head.data() + headAt, fromHead, out);
    headAt += fromHead;
    out += fromHead;
    length -= fromHead;
    while (length > 0) {
      if (chunkHeadAt == chunkHead.size() && chunkLeft == 0 && !nextChunk()) return false;
      const std::size_t fromChunkHead = std::min(length, chunkHead.size() - chunkHeadAt);
      std::copy_n(chunkHead.data() + chunkHeadAt, fromChunkHead, out);
      chunkHeadAt += fromChunkHead;
      out += fromChunkHead;
      length -= fromChunkHead;
      const auto fromData = static_cast<std::size_t>(std::min<std::uint64_t>(length, chunkLeft));
      if (source->read(out, fromData) < fromData) return false;
      chunkLeft -= fromData;
      out += fromData;
      length -= fromData;
    }
    return true;
  }
};

// The IEND chunk, which ends every PNG file: no data, and its CRC.
constexpr std::array<std::uint8_t, 12> kIend = {0,   0,   0,    0,    'I',  'E',
                                                'N', 'D', 0xAE, 0x42, 0x60, 0x82};

int readInput(spng_ctx* /*ctx*/, void* user, void* dest, std::size_t length) {
  auto* in = static_cast<Input*>(user);
  auto* out = static_cast<std::uint8_t*>(dest);
  if (!in->fill(out, length)) return SPNG_IO_EOF;
  in->remember(out, length);
  return 0;
}

// libspng's allocations, counted against the decoder's memory: each block
// carries its size in front, so that a reallocation or a release knows it.
struct Budget {
  std::size_t limit = 0;
  std::size_t used = 0;
  bool exceeded = false;
};

// The one budget of the load running on this thread; libspng's allocation
// functions take no argument of the caller's.
thread_local Budget* currentBudget = nullptr;

constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  Budget& budget = *currentBudget;
  if (size > budget.limit - budget.used) {
    budget.exceeded = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  budget.used += size;
  return block + kBlockHeader;
}

void release(void* pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  currentBudget->used -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

void* SPNG_CDECL budgetMalloc(std::size_t size) { return allocate(size); }

void* SPNG_CDECL budgetCalloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > currentBudget->limit / size) {
    currentBudget->exceeded = true;
    return nullptr;
  }
  void* pointer = allocate(count * size);
  if (pointer != nullptr) std::fill_n(static_cast<unsigned char*>(pointer), count * size, 0);
  return pointer;
}

void* SPNG_CDECL budgetRealloc(void* pointer, std::size_t size) {
  if (pointer == nullptr) return allocate(size);
  const std::size_t old =
      *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(pointer) - kBlockHeader);
  void* moved = allocate(size);
  if (moved == nullptr) return nullptr;
  std::copy_n(static_cast<unsigned char*>(pointer), std::min(old, size),
              static_cast<unsigned char*>(moved));
  release(pointer);
  return moved;
}

void SPNG_CDECL budgetFree(void* pointer) { release(pointer); }

struct FreeContext {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The result for an error code of libspng.
PngCode codeFor(int error, const Budget& budget, PngFacts& facts) {
  switch (error) {
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EOF:
      return PngCause::Truncated;
    case SPNG_ECHUNK_CRC:
      return PngCause::Checksum;
    case SPNG_EMEM:
      if (!budget.exceeded) return LoadCode::OutOfMemory;
      facts.overDecoderMemory = true;
      return LoadCode::TooLarge;
    case SPNG_EZLIB:
    case SPNG_EZLIB_INIT:
    case SPNG_EIDAT_TOO_SHORT:
    case SPNG_EIDAT_STREAM:
    case SPNG_EFILTER:
      facts.detail = spng_strerror(error);
      return PngCause::BadData;
    default:
      facts.detail = spng_strerror(error);
      return PngCause::Broken;
  }
}

PngCode decodeRows(spng_ctx* ctx, const PngHeader& header, Picture& picture, int& error) {
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t rowBytes = width * sizeof(Pixel);
  Pixel* const first = picture.pixels().data();
  // Whether the file gives alpha at all; tRNS comes before the image data,
  // which spng_decode_image has reached.
  spng_trns trns{};
  const bool keepsAlpha = header.hasAlphaChannel() || spng_get_trns(ctx, &trns) == 0;
  for (;;) {
    spng_row_info info{};
    error = spng_get_row_info(ctx, &info);
    if (error != 0) break;
    // Each pass of an interlaced picture writes its own pixels of the row
    // and leaves the others as the earlier passes set them.
    Pixel* const row = first + std::size_t{info.row_num} * width;
    error = spng_decode_row(ctx, row, rowBytes);
    if (error != 0 && error != SPNG_EOI) break;
    if (!keepsAlpha && !header.interlaced()) clearAlpha({row, width});
    if (error == SPNG_EOI) break;
  }
  if (error != SPNG_EOI) return PngCause::Broken;
  if (!keepsAlpha && header.interlaced()) clearAlpha(picture.pixels());
  // The chunks after the image data, up to IEND: a file that ends before it
  // is refused, as the image data's own end does not prove the file whole.
  error = spng_decode_chunks(ctx);
  if (error != 0) return PngCause::Broken;
  return LoadCode::Complete;
}

// libspng stops at IEND's type, before its CRC, which our rule reads too:
// a file cut inside it is not whole.
PngCode readIendCrc(Input& input) {
  if (std::equal(kIend.begin(), kIend.end(), input.tail.begin())) return LoadCode::Complete;
  if (!std::equal(kIend.begin(), kIend.begin() + 8, input.tail.begin() + 4)) {
    return LoadCode::Complete;
  }
  std::array<std::uint8_t, 4> crc{};
  if (!input.fill(crc.data(), crc.size())) return PngCause::Truncated;
  if (!std::equal(crc.begin(), crc.end(), kIend.begin() + 8)) return PngCause::Checksum;
  return LoadCode::Complete;
}

// Points the codec's allocator at `budget` for as long as the scope lasts,
// on the thread it runs on, and back at what it pointed to before.
class BudgetScope {
 public:
  explicit BudgetScope(Budget& budget) : before_(currentBudget) { currentBudget = &budget; }
  ~BudgetScope() { currentBudget = before_; }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  Budget* before_;
};

// One decoding: the input, the budget and the codec's context, which is
// freed against the budget.
struct Session {
  Input input;
  Budget budget;
  std::unique_ptr<spng_ctx, FreeContext> ctx;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    const BudgetScope scope(budget);
    ctx.reset();
  }
};

// Reads the head and sets libspng up, up to the image data: Complete, or
// why not. `error` gets libspng's code of a failure.
PngCode startSession(ForwardReader& source, PngFacts& facts, Session& s, int& error) {
  s.input.source = &source;
  if (const PngCode problem = png_detail::readHead(source, s.input.head, facts);
      problem != LoadCode::Complete) {
    return problem;
  }
  s.budget.limit = facts.decoderMemory;
  const BudgetScope scope(s.budget);
  spng_alloc alloc{budgetMalloc, budgetRealloc, budgetCalloc, budgetFree};
  s.ctx.reset(spng_ctx_new2(&alloc, 0));
  if (!s.ctx) return LoadCode::OutOfMemory;
  const auto side = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(facts.maxPixels, std::numeric_limits<std::int32_t>::max()));
  // No chunk limits: the chunks libspng would keep or inflate (text, ICC
  // profiles, Exif) never reach it, and a limit reached would refuse the
  // picture as out of memory. Unknown chunks it is told not to keep.
  error = spng_set_image_limits(s.ctx.get(), side, side);
  if (error == 0) error = spng_set_option(s.ctx.get(), SPNG_KEEP_UNKNOWN_CHUNKS, 0);
  if (error == 0) error = spng_set_png_stream(s.ctx.get(), readInput, &s.input);
  if (error == 0) {
    error = spng_decode_image(s.ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                              SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
  }
  if (error != 0) return codeFor(error, s.budget, facts);
  return LoadCode::Complete;
}

// The rest of a started session's decoding, into a new picture.
PngCode decodePicture(Session& s, PngFacts& facts, Picture& picture) {
  const BudgetScope scope(s.budget);
  std::optional<Picture> made = Picture::unfilled(static_cast<int>(facts.header.width),
                                                  static_cast<int>(facts.header.height));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  int error = 0;
  if (decodeRows(s.ctx.get(), facts.header, picture, error) == LoadCode::Complete) {
    return readIendCrc(s.input);
  }
  return codeFor(error, s.budget, facts);
}

// Whether the picture's pixels may have an Alpha other than 0: from an
// alpha channel or tRNS, which comes before the image data.
bool keepsAlpha(spng_ctx* ctx, const PngHeader& header) {
  spng_trns trns{};
  return header.hasAlphaChannel() || spng_get_trns(ctx, &trns) == 0;
}

// The rows of a PNG picture without alpha and without interlacing, from
// the session its head was read with, in the order the file stores them.
class PngRows final : public RowSource {
 public:
  PngRows(std::unique_ptr<Session> session, PngFacts facts, const LoadOptions& options)
      : session_(std::move(session)), facts_(std::move(facts)), options_(options) {}

  int width() const override { return static_cast<int>(facts_.header.width); }
  int height() const override { return static_cast<int>(facts_.header.height); }
  bool mayHaveAlpha() const override { return false; }

  // restart() stays false: the inflating dominates a PNG's time, so two
  // decodes, one to measure and one to write, would take longer than the
  // whole picture decoded once and written in two steps.

  bool decodeRows(std::span<Pixel> rows) override {
    if (code_ != LoadCode::Complete) return false;
    // The rows may be decoded on another thread than the one that started.
    const BudgetScope scope(session_->budget);
    const auto width = static_cast<std::size_t>(facts_.header.width);
    const std::size_t rowBytes = width * sizeof(Pixel);
    spng_ctx* const ctx = session_->ctx.get();
    for (std::size_t at = 0; at < rows.size(); at += width) {
      // As decodeRows() takes the rows of a whole picture: libspng names
      // each, and says SPNG_EOI with the last or right after it.
      spng_row_info info{};
      int error = spng_get_row_info(ctx, &info);
      if (error == 0 && info.row_num != rowsDone_) return fail(rowsAmiss());
      if (error == 0) error = spng_decode_row(ctx, rows.data() + at, rowBytes);
      if (error != 0 && error != SPNG_EOI) return fail(codeFor(error, session_->budget, facts_));
      ++rowsDone_;
      const bool last = rowsDone_ == facts_.header.height;
      if (last && error == 0) error = spng_get_row_info(ctx, &info);
      if (error != 0 && error != SPNG_EOI) return fail(codeFor(error, session_->budget, facts_));
      if ((error == SPNG_EOI) != last) return fail(rowsAmiss());
      clearAlpha(rows.subspan(at, width));
      if (!last) continue;
      // The chunks after the image data, and IEND's CRC.
      error = spng_decode_chunks(ctx);
      if (error != 0) return fail(codeFor(error, session_->budget, facts_));
      if (const PngCode end = readIendCrc(session_->input); end != LoadCode::Complete) {
        return fail(end);
      }
    }
    return true;
  }

  LoadResult failure() const override {
    return finishLoad(
        PictureFormat::Png, options_, [this](Picture&) { return code_; },
        [this](PngCode code) {
          PngFacts facts = facts_;
          facts.result = code;
          return png_detail::reasonText(facts);
        });
  }

  LoadResult readWhole() override {
    return finishLoad(
        PictureFormat::Png, options_,
        [this](Picture& picture) { return decodePicture(*session_, facts_, picture); },
        [this](PngCode code) {
          facts_.result = code;
          return png_detail::reasonText(facts_);
        });
  }

 private:
  bool fail(PngCode code) {
    code_ = code;
    return false;
  }
  // Rows that libspng gives otherwise than one after the other, as many as
  // the header says, which it never does.
  PngCode rowsAmiss() {
    facts_.detail = "image rows out of their order";
    return PngCause::Broken;
  }

  std::unique_ptr<Session> session_;
  PngFacts facts_;
  LoadOptions options_;
  PngCode code_ = LoadCode::Complete;
  std::uint32_t rowsDone_ = 0;
};

}  // namespace

png_detail::PngCode png_detail::decodeWithCodec(ForwardReader& source, PngFacts& facts,
                                                Picture& picture) {
  Session session;
  int error = 0;
  if (const PngCode problem = startSession(source, facts, session, error);
      problem != LoadCode::Complete) {
    return problem;
  }
  return decodePicture(session, facts, picture);
}

png_detail::PngCode png_detail::startRows(ForwardReader& source, PngFacts& facts,
                                          const LoadOptions& options, Picture& picture,
                                          std::unique_ptr<RowSource>& rows) {
  auto session = std::make_unique<Session>();
  int error = 0;
  if (const PngCode problem = startSession(source, facts, *session, error);
      problem != LoadCode::Complete) {
    return problem;
  }
  // Interlaced rows come in passes, and alpha needs the whole picture's
  // scan: those are decoded whole, as readPng() does.
  if (facts.header.interlaced() || keepsAlpha(session->ctx.get(), facts.header)) {
    return decodePicture(*session, facts, picture);
  }
  rows = std::make_unique<PngRows>(std::move(session), facts, options);
  return LoadCode::Complete;
}

}  // namespace pixelvane
