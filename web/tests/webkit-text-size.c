/* A GTK module for WebKit's MiniBrowser, which takes no default text size on
   its command line: every WebKit view, as it comes on screen and before it
   loads a page, gets its default text size (px) from QUILLFEN_FONT_SIZE and
   its monospace size from QUILLFEN_MONO_SIZE. Load it with
   GTK_MODULES=/path/to/the/module.so. No headers needed: the few GLib and
   WebKit calls are declared here, and WebKit's is found in the running
   program (a view's "settings" property cannot be read). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>

typedef unsigned long GType;
typedef int gboolean;
typedef unsigned int guint;
typedef struct { GType type; union { long l; double d; void *p; } data[2]; } GValue;
typedef gboolean (*EmissionHook)(void *hint, guint count, const GValue *values, void *data);

GType gtk_widget_get_type(void);
GType g_type_from_name(const char *name);
void *g_type_class_ref(GType type);
gboolean g_type_check_instance_is_a(void *instance, GType type);
guint g_signal_lookup(const char *name, GType type);
unsigned long g_signal_add_emission_hook(guint signal, guint detail, EmissionHook hook, void *data,
                                         void (*destroy)(void *));
void *g_value_get_object(const GValue *value);
void g_object_set(void *object, const char *first, ...);

static guint size_from(const char *name) {
  const char *text = getenv(name);
  long size = text ? strtol(text, NULL, 10) : 0;
  return size > 0 && size < 1000 ? (guint)size : 0;
}

static gboolean realized(void *hint, guint count, const GValue *values, void *data) {
  (void)hint;
  (void)data;
  GType view = g_type_from_name("WebKitWebView");
  void *widget = count ? g_value_get_object(&values[0]) : NULL;
  if (!view || !widget || !g_type_check_instance_is_a(widget, view)) return 1;
  void *(*settings_of)(void *) = (void *(*)(void *))dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings");
  void *settings = settings_of ? settings_of(widget) : NULL;
  if (!settings) return 1;
  guint size = size_from("QUILLFEN_FONT_SIZE"), mono = size_from("QUILLFEN_MONO_SIZE");
  if (size) g_object_set(settings, "default-font-size", size, NULL);
  if (mono) g_object_set(settings, "default-monospace-font-size", mono, NULL);
  return 1;
}

void gtk_module_init(int *argc, char ***argv) {
  (void)argc;
  (void)argv;
  GType widget = gtk_widget_get_type();
  g_type_class_ref(widget);
  g_signal_add_emission_hook(g_signal_lookup("realize", widget), 0, realized, NULL, NULL);
}
