/* The peer of the 3D view's benchmark: the GL calls the runtime makes for a
 * frame of 20 textured, lit cones of 500 triangles each (10,000 a frame),
 * written plainly in C against EGL and fixed-function GL: an offscreen
 * pbuffer of the view's size, the states, the projection and view, each
 * object through vertex arrays, and the finished frame read back.
 *   peer FRAMES   prints nothing; the caller times it. */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { W = 480, H = 320, AROUND = 25, ROWS = 10, OBJECTS = 20 };

static float pos[4096 * 3], nrm[4096 * 3], uv[4096 * 2];
static unsigned short faces[4096 * 3];
static int vertices, triangles;

/* A cone of radius 0.5 and height 1 as rings of AROUND + 1 vertices, with
 * a bottom disc: 25 x (2 x 9 + 1) + 25 = 500 triangles. */
static void cone(void) {
  for (int r = 0; r <= ROWS - 1; ++r) {
    float k = (float)r / (ROWS - 1), radius = 0.5f * (1 - k), y = k - 0.5f;
    for (int a = 0; a <= AROUND; ++a) {
      float t = 2 * (float)M_PI * a / AROUND;
      float *p = &pos[vertices * 3], *n = &nrm[vertices * 3], *q = &uv[vertices * 2];
      p[0] = radius * cosf(t), p[1] = y, p[2] = radius * sinf(t);
      n[0] = cosf(t) * 0.894f, n[1] = 0.447f, n[2] = sinf(t) * 0.894f;
      q[0] = (float)a / AROUND, q[1] = k;
      ++vertices;
    }
  }
  for (int r = 0; r < ROWS - 1; ++r)
    for (int a = 0; a < AROUND; ++a) {
      int i = r * (AROUND + 1) + a, j = i + AROUND + 1;
      unsigned short *f = &faces[triangles * 3];
      f[0] = i, f[1] = j, f[2] = i + 1, f[3] = i + 1, f[4] = j, f[5] = j + 1;
      triangles += 2;
    }
  int centre = vertices;
  pos[centre * 3 + 1] = -0.5f, nrm[centre * 3 + 1] = -1, ++vertices;
  for (int a = 0; a < AROUND; ++a) {
    unsigned short *f = &faces[triangles * 3];
    f[0] = centre, f[1] = a + 1, f[2] = a;
    ++triangles;
  }
  /* Top to 500: the tip rows as a fan of the last ring. */
  for (int a = 0; triangles < 500; a = (a + 1) % AROUND) {
    unsigned short *f = &faces[triangles * 3];
    int i = (ROWS - 2) * (AROUND + 1) + a;
    f[0] = i, f[1] = i + AROUND + 1, f[2] = i + 1;
    ++triangles;
  }
}

int main(int argc, char **argv) {
  int frames = argc > 1 ? atoi(argv[1]) : 100;
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  PFNEGLGETPLATFORMDISPLAYEXTPROC getDisplay = (void *)eglGetProcAddress("eglGetPlatformDisplayEXT");
  EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
  EGLint major, minor, n;
  if (!eglInitialize(d, &major, &minor)) return 1;
  EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                   EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config;
  eglChooseConfig(d, want, &config, 1, &n);
  eglBindAPI(EGL_OPENGL_API);
  EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, NULL);
  EGLint size[] = {EGL_WIDTH, W, EGL_HEIGHT, H, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(d, config, size);
  eglMakeCurrent(d, surface, surface, context);
  cone();

  /* States, lights, material, texture, as the runtime sends them. */
  glViewport(0, 0, W, H);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST), glEnable(GL_NORMALIZE), glDisable(GL_DITHER);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glShadeModel(GL_SMOOTH), glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_CULL_FACE), glCullFace(GL_BACK), glFrontFace(GL_CW);
  glEnable(GL_LIGHTING);
  float ambient[] = {0.25f, 0.25f, 0.25f, 1}, white[] = {1, 1, 1, 1}, black[] = {0, 0, 0, 1};
  float light[] = {-0.5f, -0.7f, 0.5f, 0};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white), glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glEnable(GL_LIGHT0);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white), glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black), glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
  static unsigned texels[64 * 64 * 2];
  for (int i = 0; i < 64 * 64 * 2; ++i) texels[i] = 0xFFB0B0B0u;
  GLuint name;
  glGenTextures(1, &name), glBindTexture(GL_TEXTURE_2D, name);
  for (int level = 0, s = 64; s >= 1; ++level, s /= 2)
    glTexImage2D(GL_TEXTURE_2D, level, 4, s, s, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);

  /* The projection of the runtime's rule (near 1, far 100, OpenGL n2). */
  float a = (float)H / W, nearD = 1, farD = 100, n2 = 0.5f;
  float projection[16] = {0};
  projection[0] = nearD * (a + 1), projection[5] = nearD * (1 / a + 1), projection[11] = 1;
  projection[10] = farD / (farD - n2), projection[14] = -n2 * farD / (farD - n2);
  glMatrixMode(GL_PROJECTION), glLoadMatrixf(projection);
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
  static unsigned rows[W * H], image[W * H];
  glClearColor(0, 0, 0, 1);
  for (int frame = 0; frame < frames; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW), glLoadMatrixf(view);
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    for (int o = 0; o < OBJECTS; ++o) {
      float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2.4f + 1.2f * (o % 5), -1.8f + 1.2f * (o / 5), 6, 1};
      glMatrixMode(GL_MODELVIEW), glLoadMatrixf(view), glMultMatrixf(world);
      glEnable(GL_COLOR_MATERIAL);
      glEnableClientState(GL_VERTEX_ARRAY), glEnableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 8, uv), glNormalPointer(GL_FLOAT, 12, nrm), glVertexPointer(3, GL_FLOAT, 12, pos);
      glDisableClientState(GL_COLOR_ARRAY);
      glDrawElements(GL_TRIANGLES, 3 * triangles, GL_UNSIGNED_SHORT, faces);
    }
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, rows);
    for (int y = 0; y < H; ++y) memcpy(&image[(H - 1 - y) * W], &rows[y * W], W * 4);
  }
  if (triangles * OBJECTS != 10000) fprintf(stderr, "peer: %d triangles a frame\n", triangles * OBJECTS);
  return image[W * H / 2] == 0x12345678u;
}
