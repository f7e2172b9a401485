/* The floor: a bare GTK window with a WebKitGTK view showing a trivial page, or the HTML file
 * named by the first argument. Prints the same trace line as the reader when the page has loaded,
 * and the load time as a mark line on stdout for the launch benchmark's probe. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  gint64 now = g_get_real_time();
  fprintf(stderr, "nerith-trace page-loaded %lld\n", (long long)(now / 1000));
  printf("MARK loaded %.3f\n", (double)now / 1e6);
  fflush(stdout);
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  if (argc > 1) {
    gchar* uri = g_filename_to_uri(argv[1], NULL, NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
  } else {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>x</title><p>bare</p>",
                              "about:blank");
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
