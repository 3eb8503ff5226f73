// A picture of a laid-out dialog kept as a test artefact, and the checks every picture must pass: present,
// of a plausible size, not one colour.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace VelmoTest
{
// Draws the dialog into "<artefacts>/<name>.png" and checks it; gives the file's path.
inline std::string KeepDialogPicture(GtkWidget* in_dialog, const std::string& in_name)
{
    const int width = gtk_widget_get_allocated_width(in_dialog);
    const int height = gtk_widget_get_allocated_height(in_dialog);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(in_dialog, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::filesystem::create_directories(VELMO_GTK_ARTEFACTS);
    const std::string path = std::string(VELMO_GTK_ARTEFACTS) + "/" + in_name + ".png";
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    bool isOneColour = true;
    for (int y = 0; (y < height) && isOneColour; ++y)
    {
        for (int x = 0; (x < width) && isOneColour; ++x)
            isOneColour = (0 == std::memcmp(data + y * stride + x * 4, data, 4));
    }
    cairo_surface_destroy(surface);
    EXPECT_GT(width, 100) << in_name;
    EXPECT_GT(height, 60) << in_name;
    EXPECT_FALSE(isOneColour) << in_name;
    return path;
}
} // namespace VelmoTest
