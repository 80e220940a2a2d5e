#pragma once
// Picture memory: where the pixels of the pictures the program paints come
// from. Large pictures are slow to make the first time their memory is
// written, so their memory is kept when they are let go, mapped in huge
// pages when it is new, and cleared on several threads.

#include <QImage>

#include <cstddef>

namespace tessaly {

// Where picture memory comes from: bytes, zeroed or not, released with
// std::free. Tests put in one that fails to see a render refused;
// nullptr puts back the standard one (calloc and malloc).
using PictureAllocator = void *(*)(size_t bytes, bool zeroed);
void setPictureAllocator(PictureAllocator allocator);

// The standard allocator keeps the memory of large pictures let go for the
// next picture of the same size (memory new to the program is slow to
// write the first time), up to 256 MB: the bytes kept now.
size_t keptPictureMemory();

// A new picture of width x height (sides checked by the caller, see
// PaintContext::newPicture), ARGB32 premultiplied, 72 dpi, in memory from
// the allocator above; its memory zeroed when cleared, otherwise left as
// found, and *transparent tells whether it is zeroed all the same. A null
// image when memory runs out.
QImage allocatePicture(int width, int height, bool cleared, bool *transparent);

} // namespace tessaly
