local sqrt = math.sqrt
local x, y, z, vx, vy, vz, m = {}, {}, {}, {}, {}, {}, {}
local n = 5
local function advance(dt)
  for i = 0, n - 1 do
    local mi = m[i]
    for j = i + 1, n - 1 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * sqrt(d2))
      local mj = m[j] * mag
      vx[i] = vx[i] - dx * mj
      vy[i] = vy[i] - dy * mj
      vz[i] = vz[i] - dz * mj
      vx[j] = vx[j] + dx * mi * mag
      vy[j] = vy[j] + dy * mi * mag
      vz[j] = vz[j] + dz * mi * mag
    end
  end
  for i = 0, n - 1 do
    x[i] = x[i] + dt * vx[i]
    y[i] = y[i] + dt * vy[i]
    z[i] = z[i] + dt * vz[i]
  end
end
local function energy()
  local e = 0.0
  for i = 0, n - 1 do
    e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
    for j = i + 1, n - 1 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      e = e - m[i] * m[j] / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
local function work(steps, rounds)
  for round = 1, rounds do
    for i = 0, n - 1 do
      x[i] = i * 1.5 - 3.0; y[i] = (i % 3) * 0.7 - 0.5; z[i] = (i % 2) * 0.3
      vx[i] = (i % 2) * 0.2 - 0.1; vy[i] = 0.05 * i; vz[i] = -0.02 * i
      m[i] = 1.0 + i * 0.25
    end
    for s = 1, steps do advance(0.01) end
  end
  local e = energy() * 1000000000
  return math.tointeger(e < 0 and math.ceil(e) or math.floor(e))
end
print(work(5000, 12))
