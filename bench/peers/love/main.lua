-- The window benchmark's scene (bench/window/scene.h) drawn with LÖVE 11's public API: one
-- SpriteBatch ("stream") refilled every frame and drawn in one call, alpha-blended, the atlas
-- filtered linearly (bilinear), vsync off, every frame presented. Prints the same line as
-- bench_window; the main thread's CPU time comes from /proc/thread-self/schedstat.
--
-- usage: love bench/peers/love SPRITES [--tiny] [--frames N] [--warmup N]
local W, H, CELL, CELLS = 1280, 720, 128, 8
local G, STEP = 900, 1 / 60

local count, tiny, frames, warmup = 0, false, 300, 60
local bodies, batch, quads = {}, nil, {}
local seed, time = 12345, 0
local done, cpu0, wall0 = 0, 0, 0

-- The same fixed sequence as scene.h: a 32-bit linear congruential generator.
local function nextRandom()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return math.floor(seed / 256) / 16777216
end

local function fly(b)
    b.vy = b.vy - G * STEP
    b.x = b.x + b.vx * STEP
    b.y = b.y + b.vy * STEP
    b.angle = b.angle + b.spin * STEP
end

local function throwUp(b)
    b.x = 100 + nextRandom() * (W - 200)
    b.y = -60
    b.vx = (nextRandom() - 0.5) * 400
    b.vy = 700 + nextRandom() * 500
    b.angle = nextRandom() * 360
    b.spin = (nextRandom() - 0.5) * 360
end

local function threadNanoseconds()
    local f = io.open("/proc/thread-self/schedstat", "r")
    local ns = f:read("*n")
    f:close()
    return ns
end

function love.load(args)
    for i = 1, #args do
        local a = args[i]
        if a == "--tiny" then tiny = true
        elseif a == "--frames" then frames = tonumber(args[i + 1])
        elseif a == "--warmup" then warmup = tonumber(args[i + 1])
        elseif tonumber(a) and count == 0 then count = tonumber(a) end
    end
    local size = CELL * CELLS
    local data = love.image.newImageData(size, size)
    -- The atlas of scene.h, pixel for pixel.
    data:mapPixel(function(x, y)
        local c = math.floor(y / CELL) * CELLS + math.floor(x / CELL)
        local lx, ly = x % CELL, y % CELL
        local dx, dy = (lx + 0.5) / (CELL / 2) - 1, (ly + 0.5) / (CELL / 2) - 1
        local d = math.sqrt(dx * dx + dy * dy)
        local alpha = d >= 1 and 0 or (d > 0.8 and math.floor(255 * (1 - d) / 0.2) or 230)
        return (60 + c * 3) / 255, (255 - c * 3) / 255, (128 + bit.bxor(lx, ly) % 64) / 255, alpha / 255
    end)
    local atlas = love.graphics.newImage(data)
    atlas:setFilter("linear", "linear")
    for c = 0, CELLS * CELLS - 1 do
        quads[c] = love.graphics.newQuad((c % CELLS) * CELL, math.floor(c / CELLS) * CELL, CELL, CELL,
                                         size, size)
    end
    batch = love.graphics.newSpriteBatch(atlas, math.max(count, 1), "stream")
    for i = 0, count - 1 do
        local b = {}
        throwUp(b)
        local ahead = math.floor(nextRandom() * 100)
        for _ = 1, ahead do fly(b) end
        b.cell = i % (CELLS * CELLS)
        b.phase = nextRandom() * 6.2831853
        bodies[i + 1] = b
    end
end

function love.update()
    time = time + STEP
    batch:clear()
    local half = CELL / 2
    for i = 1, count do
        local b = bodies[i]
        fly(b)
        if b.y < -80 then throwUp(b) end
        local s = 0.775 + 0.325 * math.sin(b.phase + time * 3)
        if tiny then s = s / 16 end
        batch:add(quads[b.cell], b.x, H - b.y, math.rad(b.angle), s, s, half, half)
    end
end

function love.draw()
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.setBlendMode("alpha")
    love.graphics.draw(batch)
    done = done + 1
    if done == warmup then
        cpu0, wall0 = threadNanoseconds(), love.timer.getTime()
    elseif done == warmup + frames then
        -- love.draw runs before the present; the last frame's present is left out, the first
        -- measured frame's included, so the count is exact.
        local cpu = (threadNanoseconds() - cpu0) / 1e6 / frames
        local wall = (love.timer.getTime() - wall0) * 1e3 / frames
        local rss = 0
        for line in io.lines("/proc/self/status") do
            local kb = line:match("^VmHWM:%s+(%d+)")
            if kb then rss = tonumber(kb) / 1024 end
        end
        io.write(string.format("cpu_ms %.3f wall_ms %.3f rss_mib %.1f\n", cpu, wall, rss))
        io.flush()
        love.event.quit()
    end
end
