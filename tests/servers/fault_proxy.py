#!/usr/bin/env python3
"""A TCP proxy for the publishing tests that cuts, stalls and restores the
link on command: reads "pass", "cut", "stall" or "trickle" lines on stdin.
Cut: every connection is closed and new ones are refused at once. Stall:
connections are taken but nothing goes through either way. Trickle: two
bytes a second go through each way, a link that never quite stalls. Runs
until stdin closes."""
import asyncio
import sys

listen_port, target_port = int(sys.argv[1]), int(sys.argv[2])
mode = "pass"
links = set()


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            while mode == "stall":
                await asyncio.sleep(0.05)
            while mode == "trickle" and data:
                writer.write(data[:2])
                await writer.drain()
                data = data[2:]
                await asyncio.sleep(1)
            if mode == "cut":
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def serve(client_reader, client_writer):
    if mode == "cut":
        client_writer.close()
        return
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return
    links.add(client_writer)
    links.add(server_writer)
    await asyncio.gather(pipe(client_reader, server_writer), pipe(server_reader, client_writer))
    links.discard(client_writer)
    links.discard(server_writer)


async def commands():
    global mode
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            return
        mode = line.strip()
        if mode == "cut":
            for w in list(links):
                w.transport.abort()
        print(mode, flush=True)


async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", listen_port)
    async with server:
        await commands()


asyncio.run(main())
