local sqrt = math.sqrt
local b = {}
local function pair(i, j, dt)
  local bi, bj = b[i], b[j]
  local dx, dy, dz = bi[0] - bj[0], bi[1] - bj[1], bi[2] - bj[2]
  local d2 = dx * dx + dy * dy + dz * dz
  local mag = dt / (d2 * sqrt(d2))
  bi[3] = bi[3] - dx * bj[6] * mag
  bi[4] = bi[4] - dy * bj[6] * mag
  bi[5] = bi[5] - dz * bj[6] * mag
  bj[3] = bj[3] + dx * bi[6] * mag
  bj[4] = bj[4] + dy * bi[6] * mag
  bj[5] = bj[5] + dz * bi[6] * mag
end
local function work(steps, rounds)
  local n = 7
  for i = 0, n - 1 do b[i] = {} end
  local dt = 0.005
  for round = 1, rounds do
    for i = 0, n - 1 do
      local bi = b[i]
      bi[0] = i * 1.25 - 4.0; bi[1] = (i % 3) * 0.9 - 0.5; bi[2] = (i % 2) * 0.4
      bi[3] = (i % 2) * 0.2 - 0.1; bi[4] = 0.03 * i; bi[5] = -0.01 * i
      bi[6] = 0.5 + i * 0.3
    end
    for s = 1, steps do
      for i = 0, n - 1 do
        for j = i + 1, n - 1 do pair(i, j, dt) end
      end
      for i = 0, n - 1 do
        local bi = b[i]
        bi[0] = bi[0] + dt * bi[3]
        bi[1] = bi[1] + dt * bi[4]
        bi[2] = bi[2] + dt * bi[5]
      end
    end
  end
  local e = 0.0
  for i = 0, n - 1 do
    local bi = b[i]
    e = e + 0.5 * bi[6] * (bi[3] * bi[3] + bi[4] * bi[4] + bi[5] * bi[5])
    for j = i + 1, n - 1 do
      local bj = b[j]
      local dx, dy, dz = bi[0] - bj[0], bi[1] - bj[1], bi[2] - bj[2]
      e = e - bi[6] * bj[6] / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  e = e * 1000000000
  return math.tointeger(e < 0 and math.ceil(e) or math.floor(e))
end
print(work(2000, 2))
