// FreeImage opened on first use.
//
// The image library and the codecs it is built with (OpenEXR, libraw, JPEG XR,
// WebP, TIFF, OpenJPEG and their own libraries) are a third of the program's
// start-up: mapping and relocating them costs about 4 MB of resident memory
// and 6 ms on every run, also on the many runs that write no image. Every
// function of the library that the program calls is defined here and hands
// the call to the library, which is opened by the first of them. A function
// missing here still links: the library then comes in as a plain dependency
// again (it is linked "as needed" behind this file), only without the saving.
//
// When the library cannot be opened, the functions answer as the library does
// for a failure (no bitmap, FALSE, 0) and the reason is printed once.
#include <FreeImage.h>

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace
{
// The one instance behind state() holds what is known of the library and what waits for it. The
// lock guards the other members; values needed after it is released are copied out first.
struct OnDemand
{
  std::mutex lock;
  void* handle = nullptr;
  // Set by the first attempt whatever its outcome, so that a failed opening is neither repeated
  // nor reported again.
  bool tried = false;
  // What callers asked of the library before it was open, replayed on opening.
  int pendingInitialise = 0;
  // The flag of the latest waiting FreeImage_Initialise; every replayed call gets it.
  BOOL localPluginsOnly = FALSE;
  FreeImage_OutputMessageFunction messageFunction = nullptr;
};

// A function-local static is built on first use, so calls made while other files' static objects
// are being constructed already find a working lock.
OnDemand& state()
{
  static OnDemand s;
  return s;
}

// A null handle must not reach dlsym, which may take it for the default search scope and then find
// the functions of the same name defined here instead of the library's.
void* symbolOf(void* handle, const char* name)
{
  return handle ? dlsym(handle, name) : nullptr;
}

// Opens the library on the first call and gives the same handle, or the same null, on later ones.
// The handle is never closed here, so the function pointers that the wrappers keep in statics stay
// valid.
void* library()
{
  OnDemand& s = state();
  FreeImage_OutputMessageFunction message = nullptr;
  int initialise = 0;
  BOOL localOnly = FALSE;
  void* handle = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.tried)
      return s.handle;
    s.tried = true;
    // The versioned name goes first, because it fixes the library's interface; the bare name is
    // only a fallback. RTLD_LOCAL keeps the library's symbols out of the global scope, so they are
    // reached through the handle.
    for (const char* name : {"libfreeimage.so.3", "libfreeimage.so"})
      if ((s.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
        break;
    if (!s.handle)
    {
      // dlerror tells of the latest failure, which here is that of the second name. It may also
      // return null, and null must not be printed with %s.
      const char* why = dlerror();
      std::fprintf(stderr, "The image library cannot be loaded: %s\n", why ? why : "libfreeimage.so.3");
      return nullptr;
    }
    // Copies for the replay below, which runs without the lock. The count is set to zero in the
    // same locked section, so no other thread can replay it again.
    handle = s.handle;
    message = s.messageFunction;
    initialise = s.pendingInitialise;
    localOnly = s.localPluginsOnly;
    s.pendingInitialise = 0;
  }
  // Replayed outside the lock: the library may call back into its own
  // functions while it starts.
  if (message)
    if (auto f = reinterpret_cast<void(DLL_CALLCONV*)(FreeImage_OutputMessageFunction)>(
            symbolOf(handle, "FreeImage_SetOutputMessage")))
      f(message);
  // The message function went in just before, so that complaints raised while the library
  // initialises already reach it. The library counts its initialisations, so each waiting one is
  // repeated: two calls before opening become two calls here.
  if (auto init = reinterpret_cast<void(DLL_CALLCONV*)(BOOL)>(symbolOf(handle, "FreeImage_Initialise")))
    for (; initialise > 0; --initialise)
      init(localOnly);
  return handle;
}

// The library's function of that name; null when the library is missing.
// Each function looks itself up once and keeps the answer.
template <typename F> F entry(const char* name)
{
  // F is taken from the header's own declaration at each use, which keeps the pointer's type in
  // step with the wrapper it serves. A name the library does not export also gives null.
  return reinterpret_cast<F>(symbolOf(library(), name));
}

// Tells whether the handle is there without trying to open anything; library() would open it.
bool isOpen()
{
  OnDemand& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.handle != nullptr;
}
} // namespace

// Initialising is counted by the library; until it is open the count waits here.
void DLL_CALLCONV FreeImage_Initialise(BOOL load_local_plugins_only)
{
  // Asked twice: another thread may open the library between this test and the lock below, and a
  // count added then would never be replayed. Only a call that finds the library open gets past
  // this block, so initialising alone never loads it.
  if (!isOpen())
  {
    OnDemand& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.handle)
    {
      ++s.pendingInitialise;
      s.localPluginsOnly = load_local_plugins_only;
      return;
    }
  }
  if (auto f = entry<decltype(&::FreeImage_Initialise)>("FreeImage_Initialise"))
    f(load_local_plugins_only);
}

// Takes back one waiting initialisation, stopping at zero: two FreeImage_Initialise and one of
// these before opening leave one to replay. Like its counterpart, it never opens the library
// itself.
void DLL_CALLCONV FreeImage_DeInitialise(void)
{
  if (!isOpen())
  {
    OnDemand& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.handle)
    {
      if (s.pendingInitialise > 0)
        --s.pendingInitialise;
      return;
    }
  }
  if (auto f = entry<decltype(&::FreeImage_DeInitialise)>("FreeImage_DeInitialise"))
    f();
}

// Before opening, only the latest function is kept; a null one cancels an earlier one, since the
// replay skips null. After opening, the call goes straight on.
void DLL_CALLCONV FreeImage_SetOutputMessage(FreeImage_OutputMessageFunction omf)
{
  if (!isOpen())
  {
    OnDemand& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.handle)
    {
      s.messageFunction = omf;
      return;
    }
  }
  if (auto f = entry<decltype(&::FreeImage_SetOutputMessage)>("FreeImage_SetOutputMessage"))
    f(omf);
}

// From here on the wrappers share one form. The static is filled in on the first call, which may
// open the library; C++ makes other threads wait for that. A null answer is kept as well, so a
// missing library costs one failed lookup per function. With FALSE here, neither data nor
// size_in_bytes has been written.
BOOL DLL_CALLCONV FreeImage_AcquireMemory(FIMEMORY *stream, BYTE **data, DWORD *size_in_bytes)
{
  static const auto f = entry<decltype(&::FreeImage_AcquireMemory)>("FreeImage_AcquireMemory");
  return f ? f(stream, data, size_in_bytes) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_AdjustBrightness(FIBITMAP *dib, double percentage)
{
  static const auto f = entry<decltype(&::FreeImage_AdjustBrightness)>("FreeImage_AdjustBrightness");
  return f ? f(dib, percentage) : FALSE;
}

// A null result covers both a missing library and a bitmap that could not be made; callers handle
// the two alike.
FIBITMAP* DLL_CALLCONV FreeImage_Allocate(int width, int height, int bpp, unsigned red_mask, unsigned green_mask, unsigned blue_mask)
{
  static const auto f = entry<decltype(&::FreeImage_Allocate)>("FreeImage_Allocate");
  return f ? f(width, height, bpp, red_mask, green_mask, blue_mask) : nullptr;
}

// Without the library FreeImage_OpenMemory has given out no stream, so there is nothing to close
// and skipping the call leaks nothing.
void DLL_CALLCONV FreeImage_CloseMemory(FIMEMORY *stream)
{
  static const auto f = entry<decltype(&::FreeImage_CloseMemory)>("FreeImage_CloseMemory");
  if (f)
    f(stream);
}

FIBITMAP* DLL_CALLCONV FreeImage_ColorQuantize(FIBITMAP *dib, FREE_IMAGE_QUANTIZE quantize)
{
  static const auto f = entry<decltype(&::FreeImage_ColorQuantize)>("FreeImage_ColorQuantize");
  return f ? f(dib, quantize) : nullptr;
}

// Gives a new bitmap and leaves fg and bg to the caller, who still has to unload them.
FIBITMAP* DLL_CALLCONV FreeImage_Composite(FIBITMAP *fg, BOOL useFileBkg, RGBQUAD *appBkColor, FIBITMAP *bg)
{
  static const auto f = entry<decltype(&::FreeImage_Composite)>("FreeImage_Composite");
  return f ? f(fg, useFileBkg, appBkColor, bg) : nullptr;
}

// The conversions return a new bitmap beside their source. A null result therefore leaves the
// source with its owner, and it must not be dropped before the result is checked.
FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo24Bits(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertTo24Bits)>("FreeImage_ConvertTo24Bits");
  return f ? f(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo32Bits(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertTo32Bits)>("FreeImage_ConvertTo32Bits");
  return f ? f(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo8Bits(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertTo8Bits)>("FreeImage_ConvertTo8Bits");
  return f ? f(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertToGreyscale(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertToGreyscale)>("FreeImage_ConvertToGreyscale");
  return f ? f(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertToRGB16(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertToRGB16)>("FreeImage_ConvertToRGB16");
  return f ? f(dib) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertToStandardType(FIBITMAP *src, BOOL scale_linear)
{
  static const auto f = entry<decltype(&::FreeImage_ConvertToStandardType)>("FreeImage_ConvertToStandardType");
  return f ? f(src, scale_linear) : nullptr;
}

// The format queries answer FALSE without the library, so a caller that asks first sees a format
// that is not supported and need not attempt the operation.
BOOL DLL_CALLCONV FreeImage_FIFSupportsExportBPP(FREE_IMAGE_FORMAT fif, int bpp)
{
  static const auto f = entry<decltype(&::FreeImage_FIFSupportsExportBPP)>("FreeImage_FIFSupportsExportBPP");
  return f ? f(fif, bpp) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FIFSupportsNoPixels(FREE_IMAGE_FORMAT fif)
{
  static const auto f = entry<decltype(&::FreeImage_FIFSupportsNoPixels)>("FreeImage_FIFSupportsNoPixels");
  return f ? f(fif) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FIFSupportsReading(FREE_IMAGE_FORMAT fif)
{
  static const auto f = entry<decltype(&::FreeImage_FIFSupportsReading)>("FreeImage_FIFSupportsReading");
  return f ? f(fif) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_FIFSupportsWriting(FREE_IMAGE_FORMAT fif)
{
  static const auto f = entry<decltype(&::FreeImage_FIFSupportsWriting)>("FreeImage_FIFSupportsWriting");
  return f ? f(fif) : FALSE;
}

// color points to a caller's value whose layout the library reads by the bitmap's type and the
// options; it is only passed along here.
BOOL DLL_CALLCONV FreeImage_FillBackground(FIBITMAP *dib, const void *color, int options)
{
  static const auto f = entry<decltype(&::FreeImage_FillBackground)>("FreeImage_FillBackground");
  return f ? f(dib, color, options) : FALSE;
}

// Works on the bitmap in place, so FALSE means the rows are as they were and there is no second
// bitmap to release.
BOOL DLL_CALLCONV FreeImage_FlipVertical(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_FlipVertical)>("FreeImage_FlipVertical");
  return f ? f(dib) : FALSE;
}

// Zero is no depth a real bitmap has, so it can serve as the failure value.
unsigned DLL_CALLCONV FreeImage_GetBPP(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetBPP)>("FreeImage_GetBPP");
  return f ? f(dib) : 0;
}

// The enumeration has no member for "unknown", so FIC_RGB stands in. It is also a genuine answer,
// so this result alone does not tell that the library is missing.
FREE_IMAGE_COLOR_TYPE DLL_CALLCONV FreeImage_GetColorType(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetColorType)>("FreeImage_GetColorType");
  return f ? f(dib) : FIC_RGB;
}

// Goes by the name's extension and does not open the file; FreeImage_GetFileType looks at the
// contents instead. Both answer FIF_UNKNOWN without the library.
FREE_IMAGE_FORMAT DLL_CALLCONV FreeImage_GetFIFFromFilename(const char *filename)
{
  static const auto f = entry<decltype(&::FreeImage_GetFIFFromFilename)>("FreeImage_GetFIFFromFilename");
  return f ? f(filename) : FIF_UNKNOWN;
}

FREE_IMAGE_FORMAT DLL_CALLCONV FreeImage_GetFileType(const char *filename, int size)
{
  static const auto f = entry<decltype(&::FreeImage_GetFileType)>("FreeImage_GetFileType");
  return f ? f(filename, size) : FIF_UNKNOWN;
}

const char* DLL_CALLCONV FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT fif)
{
  static const auto f = entry<decltype(&::FreeImage_GetFormatFromFIF)>("FreeImage_GetFormatFromFIF");
  return f ? f(fif) : nullptr;
}

unsigned DLL_CALLCONV FreeImage_GetHeight(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetHeight)>("FreeImage_GetHeight");
  return f ? f(dib) : 0;
}

FREE_IMAGE_TYPE DLL_CALLCONV FreeImage_GetImageType(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetImageType)>("FreeImage_GetImageType");
  return f ? f(dib) : FIT_UNKNOWN;
}

// Null is also the library's answer for a bitmap without a palette, so callers have to test for it
// even when the library is open.
RGBQUAD* DLL_CALLCONV FreeImage_GetPalette(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetPalette)>("FreeImage_GetPalette");
  return f ? f(dib) : nullptr;
}

// Bytes from one row to the next, padding included, so it can exceed the width times the bytes of
// a pixel: a 24-bit row of 3 pixels has 9 bytes and a pitch of 12.
unsigned DLL_CALLCONV FreeImage_GetPitch(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetPitch)>("FreeImage_GetPitch");
  return f ? f(dib) : 0;
}

// On FALSE value is left unwritten, so it holds a colour only after the result has been checked.
BOOL DLL_CALLCONV FreeImage_GetPixelColor(FIBITMAP *dib, unsigned x, unsigned y, RGBQUAD *value)
{
  static const auto f = entry<decltype(&::FreeImage_GetPixelColor)>("FreeImage_GetPixelColor");
  return f ? f(dib, x, y, value) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_GetPixelIndex(FIBITMAP *dib, unsigned x, unsigned y, BYTE *value)
{
  static const auto f = entry<decltype(&::FreeImage_GetPixelIndex)>("FreeImage_GetPixelIndex");
  return f ? f(dib, x, y, value) : FALSE;
}

// Row 0 is the bottom one, as the library stores images upside down. The pointer leads into the
// bitmap's own memory and ends with it.
BYTE* DLL_CALLCONV FreeImage_GetScanLine(FIBITMAP *dib, int scanline)
{
  static const auto f = entry<decltype(&::FreeImage_GetScanLine)>("FreeImage_GetScanLine");
  return f ? f(dib, scanline) : nullptr;
}

unsigned DLL_CALLCONV FreeImage_GetWidth(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_GetWidth)>("FreeImage_GetWidth");
  return f ? f(dib) : 0;
}

BOOL DLL_CALLCONV FreeImage_HasPixels(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_HasPixels)>("FreeImage_HasPixels");
  return f ? f(dib) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_IsTransparent(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_IsTransparent)>("FreeImage_IsTransparent");
  return f ? f(dib) : FALSE;
}

// The caller owns the bitmap and gives it back through FreeImage_Unload.
FIBITMAP* DLL_CALLCONV FreeImage_Load(FREE_IMAGE_FORMAT fif, const char *filename, int flags)
{
  static const auto f = entry<decltype(&::FreeImage_Load)>("FreeImage_Load");
  return f ? f(fif, filename, flags) : nullptr;
}

// With data given, the stream reads the caller's buffer without copying it, so the buffer has to
// outlive the stream.
FIMEMORY* DLL_CALLCONV FreeImage_OpenMemory(BYTE *data, DWORD size_in_bytes)
{
  static const auto f = entry<decltype(&::FreeImage_OpenMemory)>("FreeImage_OpenMemory");
  return f ? f(data, size_in_bytes) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_Rescale(FIBITMAP *dib, int dst_width, int dst_height, FREE_IMAGE_FILTER filter)
{
  static const auto f = entry<decltype(&::FreeImage_Rescale)>("FreeImage_Rescale");
  return f ? f(dib, dst_width, dst_height, filter) : nullptr;
}

FIBITMAP* DLL_CALLCONV FreeImage_Rotate(FIBITMAP *dib, double angle, const void *bkcolor)
{
  static const auto f = entry<decltype(&::FreeImage_Rotate)>("FreeImage_Rotate");
  return f ? f(dib, angle, bkcolor) : nullptr;
}

// FALSE without the library means that no file was created or changed.
BOOL DLL_CALLCONV FreeImage_Save(FREE_IMAGE_FORMAT fif, FIBITMAP *dib, const char *filename, int flags)
{
  static const auto f = entry<decltype(&::FreeImage_Save)>("FreeImage_Save");
  return f ? f(fif, dib, filename, flags) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_SaveToMemory(FREE_IMAGE_FORMAT fif, FIBITMAP *dib, FIMEMORY *stream, int flags)
{
  static const auto f = entry<decltype(&::FreeImage_SaveToMemory)>("FreeImage_SaveToMemory");
  return f ? f(fif, dib, stream, flags) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_SetPixelColor(FIBITMAP *dib, unsigned x, unsigned y, RGBQUAD *value)
{
  static const auto f = entry<decltype(&::FreeImage_SetPixelColor)>("FreeImage_SetPixelColor");
  return f ? f(dib, x, y, value) : FALSE;
}

BOOL DLL_CALLCONV FreeImage_SetPixelIndex(FIBITMAP *dib, unsigned x, unsigned y, BYTE *value)
{
  static const auto f = entry<decltype(&::FreeImage_SetPixelIndex)>("FreeImage_SetPixelIndex");
  return f ? f(dib, x, y, value) : FALSE;
}

// There is no result to carry a failure: without the library the call simply does nothing.
void DLL_CALLCONV FreeImage_SetTransparent(FIBITMAP *dib, BOOL enabled)
{
  static const auto f = entry<decltype(&::FreeImage_SetTransparent)>("FreeImage_SetTransparent");
  if (f)
    f(dib, enabled);
}

void DLL_CALLCONV FreeImage_SetTransparentIndex(FIBITMAP *dib, int index)
{
  static const auto f = entry<decltype(&::FreeImage_SetTransparentIndex)>("FreeImage_SetTransparentIndex");
  if (f)
    f(dib, index);
}

// Every bitmap comes from one of the functions above, which give null when the library is missing,
// so skipping the call leaves nothing behind.
void DLL_CALLCONV FreeImage_Unload(FIBITMAP *dib)
{
  static const auto f = entry<decltype(&::FreeImage_Unload)>("FreeImage_Unload");
  if (f)
    f(dib);
}
