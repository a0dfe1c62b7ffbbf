-- The window benchmark's scene in LÖVE 11: a 1280 x 720 window, vsync off, no audio.
function love.conf(t)
    t.window.width = 1280
    t.window.height = 720
    t.window.vsync = 0
    t.window.title = "love_scene"
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
