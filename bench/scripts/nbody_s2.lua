local sqrt = math.sqrt
local function work(steps, rounds)
  local n, dt = 5, 0.01
  local b = {}
  for i = 0, n - 1 do b[i] = {} end
  for round = 1, rounds do
    for i = 0, n - 1 do
      local r = b[i]
      r.x = i * 1.5 - 3.0; r.y = (i % 3) * 0.7 - 0.5; r.z = (i % 2) * 0.3
      r.vx = (i % 2) * 0.2 - 0.1; r.vy = 0.05 * i; r.vz = -0.02 * i
      r.m = 1.0 + i * 0.25
    end
    for s = 1, steps do
      for i = 0, n - 1 do
        for j = i + 1, n - 1 do
          local bi, bj = b[i], b[j]
          local dx, dy, dz = bi.x - bj.x, bi.y - bj.y, bi.z - bj.z
          local d2 = dx * dx + dy * dy + dz * dz
          local mag = dt / (d2 * sqrt(d2))
          bi.vx = bi.vx - dx * bj.m * mag
          bi.vy = bi.vy - dy * bj.m * mag
          bi.vz = bi.vz - dz * bj.m * mag
          bj.vx = bj.vx + dx * bi.m * mag
          bj.vy = bj.vy + dy * bi.m * mag
          bj.vz = bj.vz + dz * bi.m * mag
        end
      end
      for i = 0, n - 1 do
        local bi = b[i]
        bi.x = bi.x + dt * bi.vx
        bi.y = bi.y + dt * bi.vy
        bi.z = bi.z + dt * bi.vz
      end
    end
  end
  local e = 0.0
  for i = 0, n - 1 do
    local bi = b[i]
    e = e + 0.5 * bi.m * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
    for j = i + 1, n - 1 do
      local bj = b[j]
      local dx, dy, dz = bi.x - bj.x, bi.y - bj.y, bi.z - bj.z
      e = e - bi.m * bj.m / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  e = e * 1000000000
  return math.tointeger(e < 0 and math.ceil(e) or math.floor(e))
end
print(work(5000, 12))
