// Picture memory: the pool of memory kept from pictures let go, the huge
// pages mapped for large new pictures, and clearing on several threads.
#include "render/picturememory.h"

#include "render/bandpainting.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tessaly {

namespace {

constexpr int DotsPerMeter72 = 2835; // 72 dpi

std::atomic<PictureAllocator> pictureAllocator{nullptr};

} // namespace

void setPictureAllocator(PictureAllocator allocator)
{
    pictureAllocator.store(allocator);
}

namespace {

void freePictureMemory(void *bits, size_t bytes);

// Picture memory let go recently, kept for the next picture of the same
// size. Memory new to the program costs a page fault for each page the
// first time it is written, more than painting a large picture costs;
// pictures of one size come again and again (a grid rendered after each
// edit). Only large blocks are kept, and at most PictureMemoryPool::Bytes.
class PictureMemoryPool
{
public:
    static constexpr size_t MinBlock = size_t(8) << 20;
    static constexpr size_t Bytes = size_t(256) << 20;

    static PictureMemoryPool &instance()
    {
        // Never destroyed: pictures may be let go while the program ends.
        static PictureMemoryPool *pool = new PictureMemoryPool;
        return *pool;
    }

    // A kept block of exactly bytes, or nullptr.
    void *take(size_t bytes)
    {
        if (bytes < MinBlock)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->bytes == bytes) {
                void *bits = it->bits;
                m_total -= it->bytes;
                m_blocks.erase(it);
                return bits;
            }
        }
        return nullptr;
    }

    // Keeps a block let go, the oldest ones going first; one too large
    // or too small goes back to the system.
    void give(void *bits, size_t bytes)
    {
        if (bytes >= MinBlock && bytes <= Bytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (m_total + bytes > Bytes && !m_blocks.empty()) {
                freePictureMemory(m_blocks.front().bits, m_blocks.front().bytes);
                m_total -= m_blocks.front().bytes;
                m_blocks.erase(m_blocks.begin());
            }
            m_blocks.push_back({bits, bytes});
            m_total += bytes;
            return;
        }
        freePictureMemory(bits, bytes);
    }

    size_t keptBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_total;
    }

private:
    struct Block
    {
        void *bits;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_total = 0;
};

// Zeroes bytes of memory; large memory on several threads, which write it
// (and make memory new to the program ready) faster side by side.
void clearMemory(void *bits, size_t bytes)
{
    constexpr size_t Chunk = size_t(16) << 20;
    if (bytes < 4 * Chunk) {
        std::memset(bits, 0, bytes);
        return;
    }
    const size_t chunks = (bytes + Chunk - 1) / Chunk;
    forEachOnThreads(chunks, [&](size_t i) {
        const size_t start = i * Chunk;
        std::memset(static_cast<uchar *>(bits) + start, 0, std::min(Chunk, bytes - start));
    });
}

// Large pictures take their memory straight from the system, in whole huge
// pages where the system gives them on request: such memory is made ready
// in far fewer steps the first time it is written, and it comes zeroed, so
// a picture in it is transparent without being cleared.
constexpr size_t HugePage = size_t(2) << 20;

bool mappedSize(size_t bytes) { return bytes >= PictureMemoryPool::MinBlock; }

size_t roundedToHugePages(size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }

// Memory for a picture of bytes, zeroed or not; *fresh tells whether it is
// zeroed (in either case).
void *newPictureMemory(size_t bytes, bool zeroed, bool *fresh)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (mappedSize(bytes)) {
        // Mapped with a huge page to spare, then trimmed to start on one.
        const size_t rounded = roundedToHugePages(bytes);
        void *mapped = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<quintptr>(mapped);
        const quintptr aligned = (start + HugePage - 1) / HugePage * HugePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (start + HugePage > aligned)
            munmap(reinterpret_cast<void *>(aligned + rounded), start + HugePage - aligned);
        void *bits = reinterpret_cast<void *>(aligned);
        madvise(bits, rounded, MADV_HUGEPAGE);
        // Zero already; but a picture asked for cleared is painted on one
        // thread, which would make each page ready as it first writes it:
        // made ready here, on several threads, instead.
        if (zeroed)
            clearMemory(bits, bytes);
        *fresh = true;
        return bits;
    }
#endif
    *fresh = zeroed;
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void freePictureMemory(void *bits, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (mappedSize(bytes)) {
        munmap(bits, roundedToHugePages(bytes));
        return;
    }
#endif
    std::free(bits);
}

struct PooledBits
{
    void *bits;
    size_t bytes;
};

} // namespace

size_t keptPictureMemory()
{
    return PictureMemoryPool::instance().keptBytes();
}

QImage allocatePicture(int width, int height, bool cleared, bool *transparent)
{
    if (transparent)
        *transparent = false;
    // Zeroed memory is fully transparent already: taking it from calloc
    // spares a pass over the whole picture (large blocks come from the
    // system as zero pages), so the picture is written once, by the drawing.
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(height) * size_t(bytesPerLine);
    const PictureAllocator allocator = pictureAllocator.load();
    QImage image;
    bool zeroed = cleared;
    if (allocator) {
        void *bits = allocator(bytes, cleared);
        if (!bits)
            return QImage(); // out of memory: the caller sees a null picture
        image = QImage(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                       [](void *p) { std::free(p); }, bits);
        if (image.isNull()) {
            std::free(bits);
            return image;
        }
    } else {
        PictureMemoryPool &pool = PictureMemoryPool::instance();
        void *bits = pool.take(bytes);
        if (bits && cleared)
            clearMemory(bits, bytes);
        if (!bits)
            bits = newPictureMemory(bytes, cleared, &zeroed);
        if (!bits)
            return QImage(); // out of memory: the caller sees a null picture
        auto *block = new (std::nothrow) PooledBits{bits, bytes};
        if (!block) {
            freePictureMemory(bits, bytes);
            return QImage();
        }
        image = QImage(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                       [](void *info) {
                           auto *b = static_cast<PooledBits *>(info);
                           PictureMemoryPool::instance().give(b->bits, b->bytes);
                           delete b;
                       },
                       block);
        if (image.isNull()) {
            freePictureMemory(bits, bytes);
            delete block;
            return image;
        }
    }
    image.setDotsPerMeterX(DotsPerMeter72);
    image.setDotsPerMeterY(DotsPerMeter72);
    if (transparent)
        *transparent = zeroed;
    return image;
}

} // namespace tessaly
