// Internal to engine/render: the GL entry points, loaded through SDL_GL_GetProcAddress so the
// same code runs on desktop GL 3.3 core and on GLES 3.0 (no loader library, no GL prototypes).
#pragma once

// Has to come before the include: the header declares callable gl* prototypes unless this is
// already 0. With the prototypes gone, a direct call such as glClear() does not compile, so code
// is pushed through an Api table and nothing needs linking against a GL library.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace eng::gl {

// The one list of entry points, expanded twice: as the members of Api and as the lookups in
// Api::Load. A row holds the pointer type and the name without its gl prefix, so X(PFNGLCLEARPROC,
// Clear) gives a member Clear and a lookup of "glClear". Adding a row here is enough to make a
// function callable. It also makes it mandatory: Load fails on the first row the context cannot
// resolve, and the renderer then draws nothing. The rows are one macro, so each but the last needs
// its trailing backslash.
#define GS_GL_FUNCTIONS(X)                                        \
  X(PFNGLGETSTRINGPROC, GetString)                                \
  X(PFNGLGETERRORPROC, GetError)                                  \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                            \
  X(PFNGLVIEWPORTPROC, Viewport)                                  \
  X(PFNGLCLEARCOLORPROC, ClearColor)                              \
  X(PFNGLCLEARPROC, Clear)                                        \
  X(PFNGLCLEARDEPTHFPROC, ClearDepthf)                            \
  X(PFNGLENABLEPROC, Enable)                                      \
  X(PFNGLDISABLEPROC, Disable)                                    \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                \
  X(PFNGLCULLFACEPROC, CullFace)                                  \
  X(PFNGLFRONTFACEPROC, FrontFace)                                \
  X(PFNGLCREATESHADERPROC, CreateShader)                          \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                          \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                        \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                            \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                  \
  X(PFNGLDELETESHADERPROC, DeleteShader)                          \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                        \
  X(PFNGLATTACHSHADERPROC, AttachShader)                          \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                            \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                          \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                              \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                        \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                  \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                              \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                              \
  X(PFNGLBUFFERDATAPROC, BufferData)                              \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                        \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                    \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                    \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)              \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)    \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)            \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)            \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                              \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)            \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)        \
  X(PFNGLGENTEXTURESPROC, GenTextures)                            \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                            \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                              \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                        \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                        \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                      \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                        \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                            \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                            \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                            \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                      \
  X(PFNGLREADPIXELSPROC, ReadPixels)                              \
  X(PFNGLFINISHPROC, Finish)

// A plain table of function pointers that owns no GL object and no context. Load fills it while a
// context is current, and the calls made through it act on whichever context is current at that
// moment. Helpers take it as a const reference, since calling through a member does not change the
// table.
struct Api {
// The null default makes an unloaded table recognisable: the renderer's Shutdown tests one pointer
// to learn whether there is anything to free.
#define GS_GL_MEMBER(type, name) type name = nullptr;
  // Members follow the order of the list, which is also the order in which Load fills them.
  GS_GL_FUNCTIONS(GS_GL_MEMBER)
#undef GS_GL_MEMBER

  // Loads every entry point from the current context. False (and `missing` names the first
  // absent one) when one cannot be found.
  bool Load(std::string* missing);
};

// A linked program from vertex and fragment bodies (the version line is added here: "330 core"
// on desktop, "300 es" with precision qualifiers on GLES). 0, with a log line, on failure.
GLuint BuildProgram(const Api& gl, bool gles, const char* name, const char* vertexBody,
                    const char* fragmentBody);

}  // namespace eng::gl
