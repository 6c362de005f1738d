/*
 * Resolves GL function pointers into an Api table and builds shader programs through it. Load has
 * to succeed before BuildProgram runs, because Compile and the link step call straight through
 * those pointers. BuildProgram puts the version header before both bodies, compiles them, links
 * them and returns a program id the caller must delete. A failed compile or link logs the driver's
 * message, deletes its objects and yields 0.
 */
#include "engine/render/gl_api.h"

#include <SDL.h>

#include <vector>

#include "engine/core/log.h"

namespace eng::gl {

bool Api::Load(std::string* missing) {
// Stops at the first absent name: earlier pointers stay set, later ones keep their old value.
#define GS_GL_LOAD(type, name)                                                   \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));              \
  if (!name) {                                                                   \
    if (missing) *missing = "gl" #name;                                          \
    return false;                                                                \
  }
  GS_GL_FUNCTIONS(GS_GL_LOAD)
#undef GS_GL_LOAD
  return true;
}

namespace {

GLuint Compile(const Api& gl, GLenum type, const std::string& source, const char* name) {
  GLuint shader = gl.CreateShader(type);
  const char* text = source.c_str();
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(std::max(1, len)));
    gl.GetShaderInfoLog(shader, len, nullptr, log.data());
    Log::Error(std::string("render: the ") + name +
               (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader does not compile: " + log.data());
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const Api& gl, bool gles, const char* name, const char* vertexBody,
                    const char* fragmentBody) {
  const std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  GLuint vs = Compile(gl, GL_VERTEX_SHADER, header + vertexBody, name);
  // Compiled even when the vertex stage failed, so one run logs both errors.
  GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, header + fragmentBody, name);
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    if (fs) gl.DeleteShader(fs);
    return 0;
  }
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  // GL keeps an attached shader until its program goes, so this only drops our handle.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(std::max(1, len)));
    gl.GetProgramInfoLog(program, len, nullptr, log.data());
    Log::Error(std::string("render: the ") + name + " shader does not link: " + log.data());
    gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace eng::gl
