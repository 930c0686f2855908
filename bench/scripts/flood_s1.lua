local function work(w, h, rounds)
  local g, sx, sy = {}, {}, {}
  local dx, dy = {[0] = 1, -1, 0, 0}, {[0] = 0, 0, 1, -1}
  for y = 0, h - 1 do g[y] = {} end
  local seed, regions, largest = 11, 0, 0
  for round = 1, rounds do
    for y = 0, h - 1 do
      local row = g[y]
      for x = 0, w - 1 do
        seed = (seed * 1103 + 12345) % 65536
        if seed % 100 < 38 then row[x] = 1 else row[x] = 0 end
      end
    end
    for y = 0, h - 1 do
      for x = 0, w - 1 do
        if g[y][x] == 0 then
          regions = regions + 1
          local size = 0
          g[y][x] = 2
          local top = 0
          sx[0] = x
          sy[0] = y
          while top >= 0 do
            local nx, ny = sx[top], sy[top]
            top = top - 1
            size = size + 1
            for d = 0, 3 do
              if nx + dx[d] >= 0 and nx + dx[d] < w and ny + dy[d] >= 0 and ny + dy[d] < h then
                if g[ny + dy[d]][nx + dx[d]] == 0 then
                  g[ny + dy[d]][nx + dx[d]] = 2
                  top = top + 1
                  sx[top] = nx + dx[d]
                  sy[top] = ny + dy[d]
                end
              end
            end
          end
          if size > largest then largest = size end
        end
      end
    end
  end
  return regions * 100000 + largest
end
print(work(200, 100, 15))
