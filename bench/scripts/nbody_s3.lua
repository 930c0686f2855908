local sqrt = math.sqrt
local function work(steps, rounds)
  local n, dt = 5, 0.01
  local p, v, m, d = {}, {}, {}, {}
  for i = 0, n - 1 do p[i] = {}; v[i] = {} end
  for round = 1, rounds do
    for i = 0, n - 1 do
      p[i][0] = i * 1.5 - 3.0; p[i][1] = (i % 3) * 0.7 - 0.5; p[i][2] = (i % 2) * 0.3
      v[i][0] = (i % 2) * 0.2 - 0.1; v[i][1] = 0.05 * i; v[i][2] = -0.02 * i
      m[i] = 1.0 + i * 0.25
    end
    for s = 1, steps do
      for i = 0, n - 1 do
        for j = i + 1, n - 1 do
          local d2 = 0.0
          for k = 0, 2 do
            d[k] = p[i][k] - p[j][k]
            d2 = d2 + d[k] * d[k]
          end
          local mag = dt / (d2 * sqrt(d2))
          for k = 0, 2 do
            v[i][k] = v[i][k] - d[k] * m[j] * mag
            v[j][k] = v[j][k] + d[k] * m[i] * mag
          end
        end
      end
      for i = 0, n - 1 do
        for k = 0, 2 do p[i][k] = p[i][k] + dt * v[i][k] end
      end
    end
  end
  local e = 0.0
  for i = 0, n - 1 do
    e = e + 0.5 * m[i] * (v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2])
    for j = i + 1, n - 1 do
      local d2 = 0.0
      for k = 0, 2 do d2 = d2 + (p[i][k] - p[j][k]) * (p[i][k] - p[j][k]) end
      e = e - m[i] * m[j] / sqrt(d2)
    end
  end
  e = e * 1000000000
  return math.tointeger(e < 0 and math.ceil(e) or math.floor(e))
end
print(work(4000, 6))
